// Linked with every object of one layer and only the layers below it, so a
// call from a layer into a higher one fails to link (see CMakeLists.txt).
int main() { return 0; }
