#include "Unit1.h"
#include "platform/application/TApplication.h"

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    Application->createForm(Form1);
    return Application->run();
}
