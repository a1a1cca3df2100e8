.comm equal,2,1
.comm small,2,1
.comm big,4,1
.comm over,2,1
.comm weakc,2,1
.comm pulled,2,1
