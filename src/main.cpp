// Vantrel: a screen recorder and editor.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <csignal>

int main(int argc, char** argv) {
    // Writing to a capture program that has already exited must not end the app.
    std::signal(SIGPIPE, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantrel");
    QApplication::setOrganizationName("Vantrel");
    QApplication::setQuitOnLastWindowClosed(false);

    // No window opens yet; leave the event loop at once rather than idle unseen.
    if (QApplication::topLevelWidgets().isEmpty()) QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
