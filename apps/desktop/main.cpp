#include "app/startup/startup.h"
#include "controller/maincontrollerroot.h"

#include "platform/process/process.h"

int main(int argc, char** argv)
{
    plovis::platform::terminateProcessNow(runApplication(argc, argv, MainControllerRoot::compose));
}
