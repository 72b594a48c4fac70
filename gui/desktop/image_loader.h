#pragma once
// Images shown by windows (logos, wallpapers, pictures on buttons): JPEG files are decoded with
// libjpeg, every other format through Qt's image readers. Names starting with ":/" are the
// program's own images built into it.

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

namespace trv::gui {

// No picture is decoded larger than a screen can show: a JPEG beyond it is decoded at a half, a
// quarter or an eighth of its size, as libjpeg can, until it fits; one that does not fit even
// then, or a picture of another format beyond it, is refused with its size in the reason, as is
// a JPEG whose decoding needs more than libjpeg's capped working memory (a progressive one keeps
// the coefficients of its full size). A header's claimed size alone could otherwise have
// gigabytes allocated.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr long long kMaxPicturePixels = 40LL * 1000 * 1000;

// The image, or a null image with the reason in *error (missing file, unreadable, corrupt, too
// large). A truncated JPEG keeps the rows that were decoded (libjpeg pads the rest), as viewers
// do.
QImage loadImage(const std::filesystem::path& file, std::string* error);

// The file an image name of the model stands for: an absolute name as it is; a relative one in
// each of `folders` in turn, without regard to letter case; then among the program's own images
// built into it (":/trv/images/..."), also without regard to case. The name itself when none
// has it (loading it then fails and says so).
std::string resolveImage(const std::string& name,
                         const std::vector<std::filesystem::path>& folders);

// Decodes JPEG data held in memory; null with the reason in *error when the data is no JPEG.
QImage decodeJpeg(const unsigned char* data, std::size_t size, std::string* error);

}  // namespace trv::gui
