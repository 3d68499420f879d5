/*
 * Holds the window's wording as UTF-8 constants that Text() turns into a QString at the moment of
 * use. Some are complete messages, while others are openings to which the run appends a reason or
 * a list. Markers such as %1% and %2% are filled in by the caller, so a changed wording must keep
 * them.
 */
#pragma once
// The e-mail window's texts and standard sizes.

#include <QString>

namespace emailtexts {

inline QString Text(const char *Utf8) {
  return QString::fromUtf8(Utf8);
}

inline constexpr const char *S01 = "#  - One digit of the sequential number\n\nExample: when using Image##### and starting "
                                   "from 1, the 2nd JPEG image will be renamed as Image00002.jpg";
inline constexpr const char *S02 = "Collecting Images...";
inline constexpr const char *S03 = "Email  -  %1% image(s)";
inline constexpr const char *S04 = "No image is selected.";
inline constexpr const char *S05 = "New Size is invalid.";
inline constexpr const char *S06 = "Quality value is invalid. It must be between 10 - 100.";
inline constexpr const char *S07 = "At least one # in the Mask String.";
inline constexpr const char *S08 = "\"\\\" or \"/\" or \"*\" cannot be used in the Mask String.";
inline constexpr const char *S09 = "No images are in the list.";
inline constexpr const char *S10 = "New Size is invalid.";
inline constexpr const char *S11 = "Compressed file name cannot be empty.";
// Shown with the reason from PrepareEmailFolder on the next line.
inline constexpr const char *S12 = "Email Folder cannot be created.";
inline constexpr const char *S14 = "Preparing Attachments...";
inline constexpr const char *S15 = "Failed to create the compressed file.";
inline constexpr const char *S16 = "No files to be sent.";
// %1% is the number of prepared pictures and %2% the size in KB of what is attached, which is the
// archive's size when packing.
inline constexpr const char *S17 =
    "%1% image(s) (%2% KB) in the attachment, are you sure you want to send these files using the default "
    "email-client?\n\nIf you do not have an email client program or fail to send the images, you can use the "
    "\"Copy to...\" button to\nexport these images to a folder and use other email programs to send them from there.";
// Has no closing punctuation because ": " and the mail error's text follow it.
inline constexpr const char *S18 = "Error in sending images";
inline constexpr const char *S19 = "Preparing for the copy...";
inline constexpr const char *S20 = "No files found.";
// A blank line and then one "name: reason" line for each item left out are added below it.
inline constexpr const char *LeftOut = "%1% image(s) could not be prepared and are left out:";
inline constexpr const char *S21 =
    "ZIP format requires an archive tool or a file manager that opens zip files to extract the images from the "
    "compressed file.\n\nSelf-extracting (Linux) format is a program that extracts the images itself when run on "
    "Linux, and therefore it does NOT require a decompressor.";

// The first entry is a prompt, not a size, so real sizes start at index 1 ("120 x 90"). The others
// are written width first, with " x " between the numbers.
inline constexpr const char *StandardSizes[] = {
    "<Pick a Standard Size>", "120 x 90",    "160 x 120",   "200 x 150",   "320 x 240",   "400 x 300",  "640 x 480",
    "800 x 600",              "1024 x 600",  "1024 x 768",  "1200 x 900",  "1280 x 800",  "1280 x 1024", "1366 x 768",
    "1440 x 900",             "1600 x 1200", "1920 x 1080", "2048 x 1536", "2272 x 1704"};

} // namespace emailtexts
