// quorvane-player: the program inside a self-running animation package. It
// finds the package appended to its own file, shows the animation in a
// frameless window and ends when its loops are done (or on a click or
// Escape). With --dump-frame N OUT.png it writes frame N as the window
// shows it and ends, without a display.
#include "foundation/imagefile/image_codecs.h"
#include "media/package_file.h"
#include "player/package_view.h"

#include <QApplication>
#include <QBuffer>
#include <QMessageBox>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct CPlayerOptions {
    bool dump = false;
    int frame = 0;
    std::string output;
};

bool ParseOptions(int argc, char** argv, CPlayerOptions& options) {
    if (argc == 1)
        return true;
    if (argc != 4 || std::strcmp(argv[1], "--dump-frame") != 0)
        return false;
    const char* number = argv[2];
    const char* end = number + std::strlen(number);
    const auto [stop, ec] = std::from_chars(number, end, options.frame);
    options.dump = true;
    options.output = argv[3];
    return ec == std::errc() && stop == end && !options.output.empty();
}

int Fail(bool window, const std::string& message) {
    std::fprintf(stderr, "quorvane-player: %s\n", message.c_str());
    if (window)
        QMessageBox::critical(nullptr, "Animation", QString::fromStdString(message));
    return kExitFailure;
}

int DumpFrame(const CAnimationPackage& package, const CPlayerOptions& options) {
    const int frames = int(package.frames.size());
    if (options.frame < 0 || options.frame >= frames) {
        std::fprintf(stderr, "quorvane-player: --dump-frame %d: the animation has frames 0 to %d\n",
                     options.frame, frames - 1);
        return kExitUsage;
    }
    // The picture is made in memory and written under the name's own bytes:
    // a name that is not UTF-8 would not survive a QString.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) ||
        !ComposePackageFrame(package, options.frame).save(&buffer, "PNG"))
        return Fail(false, options.output + ": the frame could not be made a PNG picture");
    std::string error;
    if (!WriteImageFile(options.output, std::vector<uint8_t>(png.begin(), png.end()), error))
        return Fail(false, error);
    return 0;
}

// The program's own file, where the package lies. Its path is taken as the
// system gives it: a folder whose name is not UTF-8 has no QString form.
std::string SelfPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !self.empty())
        return self.string();
    return QCoreApplication::applicationFilePath().toStdString();
}

} // namespace

int main(int argc, char** argv) {
    CPlayerOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s\n       %s --dump-frame N OUT.png\n", argv[0], argv[0]);
        return kExitUsage;
    }
    // Dumping a frame needs fonts but no display.
    if (options.dump && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string self = SelfPath();
    std::vector<CPackageEntry> entries;
    CAnimationPackage package;
    std::string error;
    if (!ReadPackage(self, entries, error) || !LoadAnimationPackage(entries, package, error))
        return Fail(!options.dump, error.rfind(self, 0) == 0 ? error : self + ": " + error);
    if (options.dump)
        return DumpFrame(package, options);
    std::unique_ptr<CPackageSound> sound = MakePackageSound(package);
    auto* window = new CPackageWindow(std::move(package), std::move(sound));
    // The window closes itself when its loops are done, or on a click.
    QObject::connect(window, &QObject::destroyed, &application, &QCoreApplication::quit);
    window->show();
    return application.exec();
}
