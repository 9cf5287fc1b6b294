/*
 * Each scope saves the thread's source name and puts it back, so scopes must end in reverse order.
 */
#include "operations/operationsourcescope.h"

thread_local const char* currentOperationSource = "UI";

OperationSourceScope::OperationSourceScope(const char* source)
    : previous_(currentOperationSource)
{
    currentOperationSource = source ? source : "UI";
}

OperationSourceScope::~OperationSourceScope()
{
    currentOperationSource = previous_;
}
