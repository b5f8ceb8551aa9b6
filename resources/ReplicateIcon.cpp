// Makes larger application icons from the 32 x 32 one: the icon is pixel art, so each pixel
// becomes a whole square block of the same colour, never a blend.
//   replicate_icon INPUT.png FACTOR OUTPUT.png        one icon, FACTOR times as large
//   replicate_icon --ico INPUT.png OUTPUT.ico SIZE... Windows's icon file, one image per size
// In an icon file each size holds the icon replicated by the largest whole factor that fits,
// centred on a transparent square; a size that is a whole fraction of 32 takes every n-th pixel,
// starting with the first.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt's fast transformation takes the nearest pixel, which at a whole factor is replication.
QImage replicated(const QImage &icon, int factor) {
    return icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(icon.format(), icon.colorTable());
}

QImage ofSize(const QImage &icon, int size) {
    if (size < icon.width()) {
        // The first pixel of every n x n block, n being 32 / size.
        const int step = icon.width() / size;
        QImage smaller(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                smaller.setPixel(x, y, icon.pixel(x * step, y * step));
        return smaller;
    }
    const QImage larger = replicated(icon, size / icon.width());
    QImage square(size, size, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((size - larger.width()) / 2, (size - larger.height()) / 2, larger);
    return square;
}

void putLittleEndian(QByteArray &bytes, quint32 value, int length) {
    for (int i = 0; i < length; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// An icon file of PNG images: a header, one directory entry per image, then the images.
QByteArray iconFile(const QImage &icon, const QList<int> &sizes) {
    QList<QByteArray> images;
    for (const int size : sizes) {
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        ofSize(icon, size).save(&png, "PNG");
        images.append(png.data());
    }
    QByteArray file;
    putLittleEndian(file, 0, 2);
    putLittleEndian(file, 1, 2); // an icon, not a cursor
    putLittleEndian(file, quint32(sizes.size()), 2);
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const quint32 side = sizes[i] >= 256 ? 0 : quint32(sizes[i]); // 0 stands for 256
        putLittleEndian(file, side, 1);
        putLittleEndian(file, side, 1);
        putLittleEndian(file, 0, 2); // no palette, reserved
        putLittleEndian(file, 1, 2); // planes
        putLittleEndian(file, 32, 2);
        putLittleEndian(file, quint32(images[i].size()), 4);
        putLittleEndian(file, offset, 4);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        file.append(image);
    return file;
}

int writeIconFile(const char *program, int count, char *arguments[]) {
    const QImage icon(QString::fromLocal8Bit(arguments[0]));
    QList<int> sizes;
    for (int i = 2; i < count; ++i)
        sizes.append(std::atoi(arguments[i]));
    if (icon.isNull() || sizes.isEmpty() || sizes.contains(0)) {
        std::fprintf(stderr, "%s: cannot read %s, or no sizes given\n", program, arguments[0]);
        return 1;
    }
    QFile file(QString::fromLocal8Bit(arguments[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(iconFile(icon, sizes)) < 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, arguments[1]);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc >= 5 && QByteArray(argv[1]) == "--ico")
        return writeIconFile(argv[0], argc - 2, argv + 2);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s INPUT.png FACTOR OUTPUT.png\n"
                     "       %s --ico INPUT.png OUTPUT.ico SIZE...\n",
                     argv[0], argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    const int factor = std::atoi(argv[2]);
    if (icon.isNull() || factor < 1) {
        std::fprintf(stderr, "%s: cannot read %s, or %s is no whole factor\n", argv[0], argv[1],
                     argv[2]);
        return 1;
    }
    if (!replicated(icon, factor).save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
