#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vastel"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(VASTEL_VERSION_MAJOR)
                                            .arg(VASTEL_VERSION_MINOR)
                                            .arg(VASTEL_VERSION_PATCH));
    return 0;
}
