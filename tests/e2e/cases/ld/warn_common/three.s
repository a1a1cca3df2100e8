.comm under,2,1
.comm absolute,2,1
