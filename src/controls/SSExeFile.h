#pragma once
// The slideshow program file, shared by the builder and the player:
//
//   offset 0      S bytes   the player program, unchanged
//   offset S      D bytes   the slideshow database (TMiniDatabase file), unchanged
//   offset S+D    4 bytes   S, little-endian 32-bit
//   offset S+D+4  4 bytes   S + SSExeMarker (mod 2^32), little-endian 32-bit
//
// The database holds four tables, created in this order:
//   "Settings"  settingdata blob (TSSExeSettings stream), thumbnail blob (cover JPEG or empty)
//   "Images"    filename string(260), filedatetime date-time, exifdatetime date-time, imagedata blob
//   "Thumbs"    filename string(260), width, height, size, imagetype int32, thumbdata blob (JPEG)
//   "Musics"    filename string(260), filedatetime date-time, musicdata blob
// "Settings" has one record; "Images" one per stored image in list order; "Thumbs" one per
// stored image (only with the initial window's Browse button); "Musics" one per music file.

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "thumbdb/engine/MiniDBTypes.h"

class TMiniDatabase;

// The player recognises a built slideshow by the difference of the two trailer words.
constexpr uint32_t SSExeMarker = 0x54575353u;
constexpr int SSExeTrailerSize = 8;
constexpr int SSExeNameSize = 260;

// The eight trailer bytes for a player of StubSize bytes.
QByteArray MakeSSExeTrailer(uint32_t StubSize);

struct TSSExeLayout {
  int64_t StubSize = 0;     // S: where the database starts
  int64_t DatabaseSize = 0; // D
};

// Reads and checks the trailer of FileName: the marker, S within the file and room for a database
// header. False with a message in Error otherwise.
bool ReadSSExeLayout(const QString &FileName, TSSExeLayout &Layout, QString &Error);

// Creates the four tables in the open, empty database Db. Raises EDatabaseError.
void CreateSSExeTables(TMiniDatabase &Db);

// A file name from a slideshow's title: each of < > % " # : * / \ | ` ~ ? becomes a blank, then
// blanks are trimmed from both ends.
QString MakeProgramFileName(const QString &Text);
