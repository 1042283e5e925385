// quorvis_host: runs the application in its root.
#include "host/Host.h"

int main(int argc, char* argv[])
{
    return quorvis::host::run(argc, argv);
}
