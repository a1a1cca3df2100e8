/* Declares counter without storage; one linked file has to define it. */
extern int counter;
