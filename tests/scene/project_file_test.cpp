/*
 * Tests how a project is written to and read from a stream, first in memory and then through files
 * on disk. CStreamBuilder lays out streams field by field for a chosen version number, while Store
 * and Load run SerializeProjectStream over a CMemFile, whose archive mode decides the direction.
 * CTestFigures supplies the figures and records what it was asked to read, so a test can compare
 * both the data and the state during loading. The ProjectStream fixture gives a test a temporary
 * home with a sound file and checks afterwards that the document version and the serialization
 * flag are back at their resting values. The file tests use SaveProjectFile and LoadProjectFile
 * and look for the reason of a failure in the detail string.
 */
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "scene/project_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

namespace {

// Figure records of the tests: a type name known to the factory, then an
// int32 payload. Records what the stream state was while a figure read.
class CTestFigures : public IFigureRecords {
public:
    struct Figure {
        std::string type;
        int32_t payload;
        // Lets the tests compare whole figure lists with EXPECT_EQ, which checks order, type names
        // and payloads in one step.
        bool operator==(const Figure&) const = default;
    };

    int32_t GetFigureCount() const override { return int32_t(figures.size()); }
    std::string GetFigureTypeName(int32_t index) const override {
        return figures[size_t(index)].type;
    }
    // Writes the payload only. The type name comes from GetFigureTypeName and has to be in the
    // stream before it, as CStreamBuilder::Figure shows.
    void StoreFigure(CArchive& ar, int32_t index) override {
        // The result is ignored, unlike in LoadFigure: a picture beyond the budget must not keep
        // the payload from being stored, because such a project still has to save.
        if (pictureWidth > 0)
            ar.TakePixels(pictureWidth, pictureHeight, "picture");
        ar << figures[size_t(index)].payload;
        if (index == failStoreAt)
            ar.Fail("no space left on device");
    }
    // False means that the type name is unknown. A known type returns true even when its reading
    // failed, and the failure then has to be found in the archive.
    bool LoadFigure(CArchive& ar, const std::string& typeName) override {
        // Counted before anything can fail, so a count of 0 proves that no figure was attempted.
        ++loadCalls;
        if (loadCalls == outOfMemoryAt)
            throw std::bad_alloc();
        if (typeName != "Curver" && typeName != "Text")
            return false;
        versionSeen = GetDocumentVersion();
        flagSeen = GetProjectSerializationFlag();
        // Taken before the payload is read, so a figure that passes the budget is not added to the
        // list.
        if (pictureWidth > 0 && !ar.TakePixels(pictureWidth, pictureHeight, "picture"))
            return true;
        int32_t payload = 0;
        ar >> payload;
        figures.push_back({typeName, payload});
        return true;
    }

    std::vector<Figure> figures;
    // Each figure stores a picture of this size (none when 0), as Painter
    // and Simulate Control figures do, taking it from the stream's budget.
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    // Counts from 0, unlike outOfMemoryAt, so -1 matches no figure.
    int32_t failStoreAt = -1;
    // The figure whose reading runs out of memory (counting from 1), as a
    // picture read without a budget of its own may.
    int outOfMemoryAt = 0;
    int loadCalls = 0;
    uint16_t versionSeen = 0;
    // Starts at -1 so that a figure list which was not read can be told from one read with the
    // flag at 0.
    int flagSeen = -1;
};

// Writes streams as older versions of the program did.
class CStreamBuilder {
public:
    // Five 32-bit words, 20 bytes, with the version in the upper half of the second word. Version
    // 62 (0x3E) gives 0x003E0000, which lies in the stream as 00 00 3E 00.
    CStreamBuilder& Header(uint16_t version) {
        ar << uint32_t(1) << uint32_t(version) * 0x10000u << uint32_t(0) << uint32_t(0)
           << uint32_t(0x00010000u);
        return *this;
    }
    // Callers cast colours such as 0xff102030 to int32_t: the 32 bits stay the same, and without
    // the cast the braces would reject the value as narrowing.
    CStreamBuilder& Ints(std::initializer_list<int32_t> values) {
        for (int32_t v : values)
            ar << v;
        return *this;
    }
    CStreamBuilder& String(const std::string& s) {
        ar << s;
        return *this;
    }
    CStreamBuilder& Figure(const std::string& type, int32_t payload) {
        ar << type << payload;
        return *this;
    }
    // Reads the file while the archive is still open, so it counts on written values having
    // reached the file already.
    std::vector<uint8_t> Bytes() const { return file.Bytes(); }

private:
    // Must be declared before the archive, which is given its address: members are built in this
    // order and destroyed in reverse, so the file outlives the archive.
    CMemFile file;
    CArchive ar{&file, CArchive::store};
};

CProjectRecord PresentProject() {
    CProjectRecord record;
    ProjectSettingsDefaults(record.settings);
    // Set after the defaults so that they cannot overwrite it.
    record.settings[ProjectWord::FrameCount] = 125;
    return record;
}

struct CLoadResult {
    bool ok;
    std::string error;
    CProjectRecord record;
    CTestFigures figures;
    // Zero shows that the reader consumed exactly what the version's layout holds. A reader that
    // took too few words could otherwise go unnoticed.
    uint64_t bytesLeft;
};

// The record passed in plays the project that is open before loading. What a stream does not store
// can then be checked: some fields keep the value given here, others are cleared. Failure is
// returned rather than asserted, since many tests expect it.
CLoadResult Load(const std::vector<uint8_t>& bytes, CProjectRecord record = PresentProject()) {
    CLoadResult result{false, {}, std::move(record), {}, 0};
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    result.ok = SerializeProjectStream(ar, result.record, result.figures, result.error);
    result.bytesLeft = file.GetLength() - file.GetPosition();
    return result;
}

std::vector<uint8_t> Store(CProjectRecord& record, CTestFigures& figures) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in a
    // function that returns one.
    EXPECT_TRUE(SerializeProjectStream(ar, record, figures, error)) << error;
    return file.Bytes();
}

// A project record with every field away from its default.
CProjectRecord SampleProject(const std::string& audioPath) {
    CProjectRecord record = PresentProject();
    // Word i becomes 300 + i, so no two words are equal and a swapped pair shows up in the
    // comparison. The values must still pass the checks made on loading: the frame rate, word 7,
    // becomes 307, below the 601 that is refused.
    for (size_t i = 0; i < record.settings.words.size(); ++i)
        record.settings.words[i] = 300 + int32_t(i);
    record.audioPath = audioPath;
    record.currentFrame = 17;
    record.movieTrack.SetPath("clips/background.mov");
    return record;
}

class ProjectStream : public ::testing::Test {
protected:
    void SetUp() override {
        audio = home.Path() + "/sound.wav";
        // Four bytes are enough here: the tests need a path that names an existing file, not a
        // sound that plays.
        WriteFileBytes(audio, {'R', 'I', 'F', 'F'});
    }
    // Runs after refused streams too, so a load that stops halfway, or one that reads as version
    // 38 or 900, has to put both values back. Otherwise the next project would be handled under
    // the wrong version.
    void TearDown() override {
        EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion);
        EXPECT_EQ(GetProjectSerializationFlag(), 0);
    }
    CTempHome home;
    std::string audio;
};

} // namespace

TEST_F(ProjectStream, AFileWrittenByThisProgramStartsWithItsVersionHeader) {
    CProjectRecord record = PresentProject();
    CTestFigures none;
    const std::vector<uint8_t> bytes = Store(record, none);
    const std::vector<uint8_t> header = {0x01, 0, 0, 0, 0, 0, 0x3E, 0, 0, 0,
                                         0,    0, 0, 0, 0, 0, 0,    0, 1, 0};
    // Has to stop the test when it fails, since the next check takes 20 bytes from the start and
    // would run past the end of a shorter vector.
    ASSERT_GE(bytes.size(), header.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), header);
    // Header, 52-byte settings, empty audio path, current frame, empty movie
    // path, figure count.
    EXPECT_EQ(bytes.size(), 20u + 52u + 1u + 4u + 1u + 4u);
}

TEST_F(ProjectStream, ARecordAndItsFiguresRoundTripInZOrder) {
    CProjectRecord saved = SampleProject(audio);
    CTestFigures figures;
    // The same type appears twice with different payloads, so a lost, merged or reordered figure
    // changes the list.
    figures.figures = {{"Curver", 11}, {"Text", 22}, {"Curver", 33}};
    const std::vector<uint8_t> bytes = Store(saved, figures);

    CLoadResult loaded = Load(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.record.settings, saved.settings);
    EXPECT_EQ(loaded.record.audioPath, audio);
    EXPECT_EQ(loaded.record.currentFrame, 17);
    EXPECT_EQ(loaded.record.movieTrack.GetPath(), "clips/background.mov");
    EXPECT_EQ(loaded.figures.figures, figures.figures);
    EXPECT_EQ(loaded.bytesLeft, 0u);
    // Seen from inside LoadFigure: the stream's version and a flag of 1 hold while figures are
    // read, and TearDown checks that they do not outlast the load.
    EXPECT_EQ(loaded.figures.versionSeen, 62);
    EXPECT_EQ(loaded.figures.flagSeen, 1);
}

TEST_F(ProjectStream, AProjectWithoutFiguresStoresAZeroCountAndLoadsNone) {
    CProjectRecord record = PresentProject();
    CTestFigures none;
    const std::vector<uint8_t> bytes = Store(record, none);
    // The figure count is the last field when no figures follow, so it fills the last four bytes.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{0, 0, 0, 0}));
    CLoadResult loaded = Load(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_TRUE(loaded.figures.figures.empty());
    EXPECT_EQ(loaded.figures.loadCalls, 0);
}

// The old block has 20 words, of which the first five are checked here: canvas width and height,
// fill colour, quality and antialiasing. The 9s are filler that must not reach the settings. The
// output size is not stored and takes the canvas size, 320 x 200.
TEST_F(ProjectStream, Version38ReadsTheOldSetupBlockAndKeepsTheFrameCount) {
    CStreamBuilder b;
    b.Header(38)
        .Ints({320, 200, int32_t(0x11223344u), 2, 1, 9, 9, 9, 9, 9}) // words 0-9
        .Ints({9, 9, 9, 9, 9, 9, 9, 9, 9, 9})                        // words 10-19
        .String(audio)
        .Ints({4})
        .String("")
        .Ints({1})
        .Figure("Text", 5);
    CProjectRecord present = PresentProject();
    // 77 is neither the 125 of PresentProject nor the filler 9, so finding it after loading shows
    // that the open project's value was kept.
    present.settings[ProjectWord::FrameCount] = 77;
    present.settings[ProjectWord::FrameRate] = 30;
    CLoadResult loaded = Load(b.Bytes(), present);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const CProjectSettings& s = loaded.record.settings;
    EXPECT_EQ(s[ProjectWord::CanvasWidth], 320);
    EXPECT_EQ(s[ProjectWord::CanvasHeight], 200);
    EXPECT_EQ(s[ProjectWord::OutputWidth], 320);
    EXPECT_EQ(s[ProjectWord::OutputHeight], 200);
    EXPECT_EQ(uint32_t(s[ProjectWord::FillColor]), 0x11223344u);
    EXPECT_EQ(s[ProjectWord::Quality], 2);
    EXPECT_EQ(s[ProjectWord::AntiAlias], 1);
    EXPECT_EQ(s[ProjectWord::FrameCount], 77);
    EXPECT_EQ(s[ProjectWord::FrameRate], 30);
    EXPECT_EQ(loaded.record.audioPath, audio);
    EXPECT_EQ(loaded.record.currentFrame, 4);
    EXPECT_EQ(loaded.figures.figures, (std::vector<CTestFigures::Figure>{{"Text", 5}}));
    EXPECT_EQ(loaded.figures.versionSeen, 38);
    EXPECT_EQ(loaded.bytesLeft, 0u);
}

// Two canvas words and nine more make 44 bytes. Words 2 and 3 are absent, and word 11 comes before
// word 8. Read in plain order, the 1 meant for word 9 would land in word 10, which the
// MovieMirrorY check would catch.
TEST_F(ProjectStream, Version40ReadsThe44ByteFormAndTakesTheCanvasSizeAsOutputSize) {
    CStreamBuilder b;
    b.Header(40)
        .Ints({640, 360})                                       // canvas
        .Ints({int32_t(0xff102030u), 0, 1, 15, 0, 0, 1, 0, 90}) // 4, 5, 6, 7, 11, 8, 9, 10, 12
        .String("")
        .Ints({2})
        .String("")
        .Ints({0});
    CLoadResult loaded = Load(b.Bytes());
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const CProjectSettings& s = loaded.record.settings;
    EXPECT_EQ(s[ProjectWord::OutputWidth], 640);
    EXPECT_EQ(s[ProjectWord::OutputHeight], 360);
    EXPECT_EQ(s[ProjectWord::FrameRate], 15);
    EXPECT_EQ(s[ProjectWord::MovieMirrorY], 1);
    EXPECT_EQ(s[ProjectWord::FrameCount], 90);
    EXPECT_EQ(loaded.record.currentFrame, 2);
    EXPECT_EQ(loaded.bytesLeft, 0u);
}

TEST_F(ProjectStream, Version41AndLaterReadThe52ByteFormWithItsOwnOutputSize) {
    // 41 comes right after the last version with the 44-byte form and 62 is what this program
    // writes. 900 is newer than the program and is still read in the same form instead of being
    // refused.
    for (uint16_t version : {uint16_t(41), uint16_t(55), uint16_t(62), uint16_t(900)}) {
        CStreamBuilder b;
        b.Header(version)
            .Ints({640, 360})
            .Ints({int32_t(0xff102030u), 2, 1, 30, 320, 180, 0, 1, 0, 0, 60})
            .String("")
            .Ints({59})
            .String("m.mov")
            .Ints({0});
        CLoadResult loaded = Load(b.Bytes());
        ASSERT_TRUE(loaded.ok) << loaded.error;
        const CProjectSettings& s = loaded.record.settings;
        EXPECT_EQ(s[ProjectWord::CanvasWidth], 640) << version;
        // The stored output size, 320 x 180, differs from the canvas on purpose: taking the canvas
        // size, as for version 40, would give 640 x 360.
        EXPECT_EQ(s[ProjectWord::OutputWidth], 320) << version;
        EXPECT_EQ(s[ProjectWord::OutputHeight], 180) << version;
        EXPECT_EQ(s[ProjectWord::MovieMirrorX], 1) << version;
        EXPECT_EQ(s[ProjectWord::FrameCount], 60) << version;
        EXPECT_EQ(loaded.record.currentFrame, 59) << version;
        EXPECT_EQ(loaded.record.movieTrack.GetPath(), "m.mov") << version;
        EXPECT_EQ(loaded.bytesLeft, 0u) << version;
    }
}

// Sixteen setup words are followed directly by the current frame. Looking for an audio path here
// would consume bytes of the frame and put every later field out of step.
TEST_F(ProjectStream, Version12HasNoAudioPath) {
    CStreamBuilder b;
    b.Header(12)
        .Ints({128, 96, 0, 1, 0, 1, 5, 1, 256, 0}) // words 0-9
        .Ints({128, 96, 20, 20, 20})               // words 10-14 (version 4 on)
        .Ints({10})                                // word 15 (version 11 on)
        .Ints({8})                                 // current frame
        .String("old.mov")
        .Ints({0});
    CProjectRecord present = PresentProject();
    // Given a path first to show that loading clears it. The open project's sound must not carry
    // over into a project that stores none, unlike the frame count of version 38, which is kept.
    present.audioPath = audio;
    CLoadResult loaded = Load(b.Bytes(), present);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.record.settings[ProjectWord::CanvasWidth], 128);
    EXPECT_EQ(loaded.record.audioPath, "");
    EXPECT_EQ(loaded.record.currentFrame, 8);
    EXPECT_EQ(loaded.record.movieTrack.GetPath(), "old.mov");
    EXPECT_EQ(loaded.bytesLeft, 0u);
}

// The sound may be away for a while: saving again must not lose its name.
TEST_F(ProjectStream, AnAudioPathNamingNoFileIsKept) {
    // The second path is an existing folder, so a path that exists but is no file is kept as well.
    for (const std::string& path : {home.Path() + "/missing.wav", home.Path()}) {
        CProjectRecord saved = SampleProject(path);
        CTestFigures none;
        CLoadResult loaded = Load(Store(saved, none));
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(loaded.record.audioPath, path);
        EXPECT_EQ(loaded.record.currentFrame, 17);
    }
}

TEST_F(ProjectStream, EveryTruncationFailsCleanly) {
    CProjectRecord saved = SampleProject(audio);
    CTestFigures figures;
    figures.figures = {{"Curver", 1}, {"Text", 2}};
    const std::vector<uint8_t> bytes = Store(saved, figures);
    // Cuts inside the last payload must fail too. LoadFigure returns true without checking its
    // read, so the missing bytes have to be noticed through the archive.
    ForEachTruncation(bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
        CLoadResult loaded = Load(cut);
        EXPECT_FALSE(loaded.ok) << size << " bytes";
        EXPECT_FALSE(loaded.error.empty()) << size << " bytes";
    });
}

TEST_F(ProjectStream, HostileFieldsFailWithTheFieldNamed) {
    // Builds a version 62 stream in which only the given fields vary. The figure count is
    // independent of what follows it: at most one figure is written, and none when the type is
    // empty.
    const auto stream = [](int32_t canvasWidth, int32_t frames, int32_t figureCount,
                           const std::string& type, int32_t rate = 25) {
        CStreamBuilder b;
        b.Header(62)
            .Ints({canvasWidth, 240})
            .Ints({0, 1, 0, rate, 320, 240, 0, 0, 0, 0, frames})
            .String("")
            .Ints({0})
            .String("")
            .Ints({figureCount});
        if (!type.empty())
            b.Figure(type, 7);
        return b.Bytes();
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Each text is searched for within the error, so it may be just a part of it. A count of 2
    // with a single Curver behind it runs out at "figure 1", because the messages count figures
    // from 0.
    const Case cases[] = {
        {stream(0, 10, 0, ""), "canvas width 0"},
        {stream(-320, 10, 0, ""), "canvas width -320"},
        {stream(100000, 10, 0, ""), "canvas width 100000"},
        {stream(320, 0, 0, ""), "frame count 0"},
        {stream(320, 0x7fffffff, 0, ""), "project settings: frame count 2147483647"},
        {stream(320, 10, 0x7fffffff, "Curver"), "figure count"},
        {stream(320, 10, -1, ""), "figure count"},
        {stream(320, 10, 1, "Graph"), "unknown figure type \"Graph\""},
        {stream(320, 10, 2, "Curver"), "figure 1 type name"},
        {stream(320, 10, 0, "", 0), "project settings: frame rate 0"},
        {stream(320, 10, 0, "", -30), "project settings: frame rate -30"},
        {stream(320, 10, 0, "", 601), "project settings: frame rate 601"},
        {stream(320, 10, 0, "", 1000000000), "project settings: frame rate 1000000000"},
    };
    for (const Case& c : cases) {
        CLoadResult loaded = Load(c.bytes);
        EXPECT_FALSE(loaded.ok) << c.error;
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
    }
    // The absurd count is refused before any figure is read.
    EXPECT_EQ(Load(cases[5].bytes).figures.loadCalls, 0);
}

TEST_F(ProjectStream, AnAbsurdStringLengthFailsWithoutAllocatingIt) {
    CStreamBuilder b;
    b.Header(62).Ints({320, 240}).Ints({0, 1, 0, 25, 320, 240, 0, 0, 0, 0, 10});
    std::vector<uint8_t> bytes = b.Bytes();
    // These bytes stand where the audio path begins, right after the settings, and nothing follows
    // them.
    for (uint8_t byte : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})
        bytes.push_back(byte);
    CLoadResult loaded = Load(bytes);
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("audio path"), std::string::npos) << loaded.error;
}

// Tests both sides of the limit: 4097 bytes are refused and exactly 4096 load. The long path is
// put in one field at a time, so the error must name the right one.
TEST_F(ProjectStream, PathsLongerThanAnyPathAreRefusedWithTheFieldNamed) {
    const std::string tooLong(kMaxStoredPathBytes + 1, 'a');
    const std::string longest(kMaxStoredPathBytes, 'a');
    const auto stream = [](const std::string& audio, const std::string& movie) {
        CStreamBuilder b;
        b.Header(62).Ints({320, 240}).Ints({0, 1, 0, 25, 320, 240, 0, 0, 0, 0, 10});
        b.String(audio).Ints({0}).String(movie).Ints({0});
        return b.Bytes();
    };
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error; // empty: loads
    };
    const Case cases[] = {
        {stream(tooLong, ""), "audio path: path length 4097 exceeds 4096 bytes"},
        {stream("", tooLong), "background movie path: path length 4097 exceeds 4096 bytes"},
        {stream(longest, longest), ""},
    };
    for (const Case& c : cases) {
        CLoadResult loaded = Load(c.bytes);
        // Must be handled before the search below, because an empty text is found in every string
        // and the check would pass whatever the error was.
        if (*c.error == '\0') {
            EXPECT_TRUE(loaded.ok) << loaded.error;
            continue;
        }
        EXPECT_FALSE(loaded.ok) << c.error;
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
    }
}

// --- files --------------------------------------------------------------------

TEST_F(ProjectStream, LoadingAFileTellsAnUnopenableFileFromADamagedOne) {
    CProjectRecord record = PresentProject();
    CTestFigures figures;
    std::string detail;
    const std::string missing = home.Path() + "/missing.QRV";
    EXPECT_EQ(LoadProjectFile(missing, record, figures, detail), ProjectFileStatus::OpenFailed);
    EXPECT_NE(detail.find(missing), std::string::npos) << detail;

    // A folder exists but cannot be read as a project, and it counts as unopenable, not as
    // damaged.
    EXPECT_EQ(LoadProjectFile(home.Path(), record, figures, detail), ProjectFileStatus::OpenFailed);

    const std::string damaged = home.Path() + "/damaged.QRV";
    // The seven bytes agree with a version 62 header as far as they go, but the header needs 20.
    WriteFileBytes(damaged, {1, 0, 0, 0, 0, 0, 0x3E});
    EXPECT_EQ(LoadProjectFile(damaged, record, figures, detail), ProjectFileStatus::ReadFailed);
    EXPECT_NE(detail.find("damaged.QRV: version header"), std::string::npos) << detail;
}

TEST_F(ProjectStream, SavedFilesLoadBack) {
    CProjectRecord saved = SampleProject(audio);
    CTestFigures figures;
    figures.figures = {{"Text", 9}};
    const std::string path = home.Path() + "/project.QRV";
    std::string detail;
    ASSERT_TRUE(SaveProjectFile(path, saved, figures, detail)) << detail;

    CProjectRecord loaded = PresentProject();
    CTestFigures loadedFigures;
    ASSERT_EQ(LoadProjectFile(path, loaded, loadedFigures, detail), ProjectFileStatus::Ok)
        << detail;
    EXPECT_EQ(loaded.settings, saved.settings);
    EXPECT_EQ(loadedFigures.figures, figures.figures);
}

// The pictures all figures store are held to one budget of 2^28 pixels: a
// project at it saves and opens; one beyond it saves with a warning that it
// will not open (refusing would lose the work), and opening it is refused
// at the figure that passes the budget, before its picture is made.
TEST_F(ProjectStream, ThePicturesOfAllFiguresAreHeldToOneBudget) {
    // One picture has 16384 x 8192 = 134217728 pixels. Two make 268435456, exactly the budget, and
    // still open; three make 402653184 and are refused.
    for (const size_t count : {2, 3}) {
        CProjectRecord saved = SampleProject(audio);
        CTestFigures figures;
        figures.figures.assign(count, {"Text", 9});
        figures.pictureWidth = 16384;
        figures.pictureHeight = 8192;
        const std::string path = home.Path() + "/pictures.QRV";
        std::string detail;
        // Has to exist before the save whose warning it catches. Each pass makes its own, so the
        // pass with three figures counts only its own report.
        CCapturingReportSink reports;
        ASSERT_TRUE(SaveProjectFile(path, saved, figures, detail)) << detail;

        CProjectRecord loaded = PresentProject();
        CTestFigures loadedFigures;
        // CTestFigures writes no picture size to the stream, so the loading side must be given the
        // same size or it would take nothing from the budget.
        loadedFigures.pictureWidth = 16384;
        loadedFigures.pictureHeight = 8192;
        const ProjectFileStatus status = LoadProjectFile(path, loaded, loadedFigures, detail);
        if (count == 2) {
            EXPECT_TRUE(reports.entries.empty());
            EXPECT_EQ(status, ProjectFileStatus::Ok) << detail;
            continue;
        }
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].text, kProjectBudgetWarningText);
        EXPECT_NE(reports.entries[0].detail.find(
                      "hold 402653184 pixels, more than the 268435456 a project is opened with"),
                  std::string::npos)
            << reports.entries[0].detail;
        EXPECT_EQ(status, ProjectFileStatus::ReadFailed);
        EXPECT_NE(detail.find("figure 2 (Text): picture of 16384 x 8192 pixels would bring the "
                              "pictures read to 402653184 pixels, more than the 268435456"),
                  std::string::npos)
            << detail;
        // Figures 0 and 1 were read before figure 2 was refused, and the refused one was not
        // added.
        EXPECT_EQ(loadedFigures.figures.size(), 2u);
    }
}

// A figure whose reading runs out of memory refuses the project, naming the
// figure, instead of ending the program.
TEST_F(ProjectStream, AFigureThatRunsOutOfMemoryRefusesTheProject) {
    CProjectRecord saved = SampleProject(audio);
    CTestFigures figures;
    figures.figures = {{"Text", 1}, {"Curver", 2}, {"Text", 3}};
    const std::string path = home.Path() + "/memory.QRV";
    std::string detail;
    ASSERT_TRUE(SaveProjectFile(path, saved, figures, detail)) << detail;
    CProjectRecord loaded = PresentProject();
    CTestFigures loadedFigures;
    // Counts from 1, so 2 is the Curver that the message, counting from 0, calls figure 1.
    loadedFigures.outOfMemoryAt = 2;
    EXPECT_EQ(LoadProjectFile(path, loaded, loadedFigures, detail), ProjectFileStatus::ReadFailed);
    EXPECT_NE(detail.find("figure 1 (Curver): not enough memory to hold what it stores"),
              std::string::npos)
        << detail;
}

TEST_F(ProjectStream, AFailedSaveLeavesThePreviousFileAndNoTemporaryFile) {
    // A folder of its own, because the home already holds the sound file and the entry count below
    // must see only what saving leaves behind.
    const std::string folder = home.Path() + "/projects";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/project.QRV";
    CProjectRecord first = SampleProject(audio);
    CTestFigures figures;
    figures.figures = {{"Curver", 1}};
    std::string detail;
    ASSERT_TRUE(SaveProjectFile(path, first, figures, detail)) << detail;
    const std::vector<uint8_t> before = ReadFileBytes(path);

    CProjectRecord second = SampleProject(audio);
    // Together with the added figures, this makes the second project's bytes differ from the
    // first, so even a partly replaced file would fail the comparison.
    second.currentFrame = 99;
    figures.figures = {{"Curver", 1}, {"Text", 2}, {"Curver", 3}};
    // Fails at the second figure, after the header, the record and the first figure have been
    // stored, so the save breaks off with output already written.
    figures.failStoreAt = 1;
    EXPECT_FALSE(SaveProjectFile(path, second, figures, detail));
    EXPECT_NE(detail.find("figure 1: no space left on device"), std::string::npos) << detail;

    EXPECT_EQ(ReadFileBytes(path), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    // The one entry is project.QRV itself; a temporary file left over would make it two.
    EXPECT_EQ(entries, 1u);
}

TEST_F(ProjectStream, SavingIntoAMissingFolderFailsWithTheReason) {
    CProjectRecord record = PresentProject();
    CTestFigures none;
    std::string detail;
    EXPECT_FALSE(SaveProjectFile(home.Path() + "/no/such/folder/p.QRV", record, none, detail));
    // This is the system's own text for a missing path, so the cause has to be passed on in the
    // detail and not replaced by a general message.
    EXPECT_NE(detail.find("No such file or directory"), std::string::npos) << detail;
}
