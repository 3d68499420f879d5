#pragma once
// The text form of component streams: "object TClass", one "  Name = value" line per property,
// "end", lines ending in CR LF and indented two blanks per level. Texts are quoted runs and #codes
// (control characters, the apostrophe and, the form being ASCII, characters above 127); texts
// longer than 64 characters start on a new line and continue with " +" every 64 characters.

class TStream;

// Converts the binary stream at Input's position to text appended to Output. Raises EReadError
// on a damaged stream.
void ObjectBinaryToText(TStream *Input, TStream *Output);
// Converts the text at Input's position to a binary stream appended to Output. Raises
// EParserError: "Invalid property value" for a malformed value, "Invalid stream format" for a
// text that is not an object.
void ObjectTextToBinary(TStream *Input, TStream *Output);
