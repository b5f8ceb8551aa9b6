#include "Unit1.h"
#include "platform/application/DescriptorCheck.h"
#include "platform/application/GraphicalSession.h"
#include "platform/application/SessionBusCheck.h"
#include "platform/application/SessionEndSignals.h"
#include "platform/application/TApplication.h"

int main(int argc, char *argv[]) {
    // Before Qt starts: what would otherwise end the program with an abort, or keep it waiting
    // with no window, is settled here, each in a line of its own on standard error.
    const char *program = argc > 0 ? argv[0] : "handshake";
    sessionEndSignals::catchFromNowOn();
    descriptorCheck::endUnlessEnoughFree(program);
    graphicalSession::endUnlessADisplayOpens(program);
    sessionBusCheck::goOnWithoutASilentBus(program);

    TApplication application(argc, argv);
    Application->createForm(Form1);
    return Application->run();
}
