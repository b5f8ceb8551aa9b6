/*
 * Prepares the process before Qt starts, then creates the main form and runs the application.
 */
#include "Unit1.h"
#include "platform/application/ProcessStart.h"
#include "platform/application/TApplication.h"

int main(int argc, char *argv[]) {
    processStart::settleBeforeQt(argc > 0 ? argv[0] : "handshake");

    TApplication application(argc, argv);
    Application->createForm(Form1);
    return Application->run();
}
