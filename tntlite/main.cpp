// tnt: our stand-in for the outside program TNT. It reads each file named on its command line
// and runs its commands in order.
int main() {
    return 0;
}
