#include "addonmanager.h"

int main(int argc, char** argv)
{
    return addonManagerMain(argc, argv);
}
