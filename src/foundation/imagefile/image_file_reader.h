// The one door through which the program reads and writes image files.
//
// A reader lives for one file operation: Open, GetInfo, allocate the
// pixels, ReadPixels, Close; or SetQuality and Save. The codec is chosen by
// the last three characters of the path, never by the file's contents.
// Pixels are 0xAARRGGBB, top row first. Decoded pictures go through the
// image cache while the file watcher is enabled.
//
// Nothing here shows a message: on failure GetError() holds the file, the
// field, the value found and the one expected, and a caller that wants the
// program's message calls ReportReadFailure().
#pragma once

#include "foundation/imagefile/image_codecs.h"

#include <cstdint>
#include <string>
#include <vector>

class CImageFileReader {
public:
    // What the reader holds, chosen by the extension through the table of
    // formats (image_formats.h).
    enum Kind : int32_t {
        kTga = 0,
        kBmp = 1,
        kOther = 2, // the other formats of the table
        kJpg = 3,
        kGif = 4,
        kPsd = 10,
        kNoImage = 11, // the last Open failed
        kUnopened = 12,
    };

    void SetQuality(int quality) { m_quality = quality; }
    // Whether ReadPixels tells the user of a picture it read scaled down
    // (TellScaledPicture); a preview that only glances at the file does not.
    void SetTellsScaling(bool tells) { m_tellsScaling = tells; }
    // 1 when the file is cached or its header reads; 0 otherwise.
    int Open(const std::string& path);
    // 0 when no file is open (or the last Open failed).
    int GetInfo(int& x, int& y, int& width, int& height);
    // Fills width x height pixels, which must be the size GetInfo reported.
    int ReadPixels(uint32_t* pixels, int width, int height);
    int Close();
    // The formats of the table that have a writer: "TGA" (32 bits, x and y
    // its origin), "BMP" (24 bits), "JPG" (with the quality) or "PNG"; any
    // other extension writes nothing and returns 0.
    // flags: 0. Does not touch the cache.
    int Save(const std::string& path, int x, int y, int width, int height, const uint32_t* pixels,
             int flags);

    Kind GetKind() const { return m_kind; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetError() const { return m_error; }
    // Shows the program's "could not read!" with the reason as its detail.
    void ReportReadFailure() const;

private:
    int Decode(uint32_t* pixels, int width, int height);
    int ReadPixelsOnce(uint32_t* pixels, int width, int height);

    Kind m_kind = kUnopened;
    std::string m_path;
    ImageFileInfo m_info;
    int32_t m_readState = 0;
    int32_t m_quality = 75;
    bool m_tellsScaling = true;
    std::string m_error;
};

// The image type number of a file name: the type of the row of the table of
// formats (image_formats.h) whose ending the name has, in any case, a
// three-letter ending after a dot ("a.gif" 1), a longer one by its letters
// alone ("wbmp" 10); 0 for "avi" (movies share the numbering); -1 for
// anything else.
int ImageTypeFromExtension(const std::string& path);

// Pictures that were named but could not be found or read (a failed Open
// or ReadPixels, a path ResolveImagePath or ResolveResourcePath found
// nothing for) since the last reset: how the headless renderer tells a
// complete frame from one drawn without a picture.
int GetUnreadPictureCount();
void ResetUnreadPictureCount();

// Pictures the project names that are not found anywhere: each is noted
// once (until ForgetMissingPictures) by the figure or decoration that drew
// without it, and TakeMissingPictures hands over the ones noted since its
// last call, so that the user is told of each once. Any thread may note.
void NoteMissingPicture(const std::string& path);
std::vector<std::string> TakeMissingPictures();
// A project opened: its missing pictures, and its pictures read scaled
// down, are told again.
void ForgetMissingPictures();
// A picture decoded smaller than its file's (a JPEG beyond the picture
// budget): shown as a warning, detail saying to what size, once for each
// path until ForgetMissingPictures. ReadPixels tells it.
void TellScaledPicture(const std::string& path, const std::string& detail);

// The folder of the open project, where a picture missing from its stored
// path is looked for first; "" for none.
void SetProjectFolder(const std::string& folder);
std::string GetProjectFolder();

// A file the project names (a sound, a movie) that is not where it was:
// its file name (after the last '/' or '\') in the project's folder when
// that holds it, as a project moved together with its files has it; ""
// when the path names a file, or when neither place has one.
std::string FindBesideProject(const std::string& path);

// Finds a picture the project names: the path itself when the file exists
// and the path names a folder; otherwise its file name (after the last '/'
// or '\') in the project's folder (SetProjectFolder), in the image folders
// of the "IAMGE_PATH" settings block (while settings blocks are read, see
// SetUserDataFilesEnabled), in list order, and then in the program's
// "Image" folder. A bare file name is not looked for in the "Image" folder.
// No folder is made. "" when not found.
std::string ResolveImagePath(const std::string& path);

// Finds a resource picture: the path itself when the file exists and the
// path names a folder; otherwise its file name in the program's folder
// named by folder (such as "\Material\" or "/Material/"; never made).
// "" when not found, or when a bare name has no extension.
std::string ResolveResourcePath(const std::string& path, const std::string& folder);
