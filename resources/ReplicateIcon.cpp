// Makes a larger application icon from the 32 x 32 one for the desktop's icon theme: the icon is
// pixel art, so each pixel becomes a whole square block of the same colour, never a blend.
//   replicate_icon INPUT.png FACTOR OUTPUT.png
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s INPUT.png FACTOR OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    const int factor = std::atoi(argv[2]);
    if (icon.isNull() || factor < 1) {
        std::fprintf(stderr, "%s: cannot read %s, or %s is no whole factor\n", argv[0], argv[1],
                     argv[2]);
        return 1;
    }
    // Qt's fast transformation takes the nearest pixel, which at a whole factor is replication.
    const QImage larger =
        icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(icon.format(), icon.colorTable());
    if (!larger.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
