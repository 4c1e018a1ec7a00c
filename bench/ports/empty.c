/* The empty C program: what starting a process costs, the start-up yardstick. */
int main(void) { return 0; }
