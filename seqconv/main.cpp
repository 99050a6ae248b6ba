// The program's entry: the front end in seqconv.cpp does all.
#include "seqconv.h"

int main(int argc, char* argv[]) { return seqconv::main(argc, argv); }
