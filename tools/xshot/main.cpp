// xshot: saves a picture of the whole screen of the current display, for the demo's screenshot
// on a machine without a display of its own.
//   xshot OUT.png

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: xshot OUT.png\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "xshot: cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
