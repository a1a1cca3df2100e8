.data
.byte far
