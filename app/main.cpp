// Ajustor's entry point.
#include "app/program.h"

#include <QApplication>

// Hands control to runProgram and returns its result as the process exit status.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ajustor"));
    return ajustor::runProgram();
}
