// Number conversions, file tests and text-file lines of the run-time layer.
// Numbers are read in the notation of the data files whatever the locale: "." only.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace pardel {

// A decimal integer: optional sign, then digits only, within 32 bits.
bool TryStrToInt(std::string_view S, int32_t& Value);
// As TryStrToInt; otherwise raises EConvertError ""<S>" is an invalid integer".
int32_t StrToInt(std::string_view S);

// A real in decimal notation: optional sign, digits with an optional "." (at least one digit),
// optional exponent "E" or "e" with optional sign and digits. The value is the nearest double;
// a text too small for a double gives 0, one too large for it is not a number.
bool TryStrToFloat(std::string_view S, double& Value);
// As TryStrToFloat; otherwise raises EConvertError ""<S>" is an invalid float".
double StrToFloat(std::string_view S);

// Writes all of Bytes to the descriptor Fd, again after a signal or a short write. False, errno
// set, when a write fails (ENOSPC for one that writes nothing).
bool WriteFully(int Fd, std::string_view Bytes);

// True when FileName names an existing file (a directory does not count).
bool FileExists(const std::string& FileName);

// Reads the next line of F into Line, without its end (LF, CR or CR LF). Meeting the end of F
// sets F's end-of-file state; read there, Line is empty.
void ReadLn(std::istream& F, std::string& Line);

// The machine's physical memory in bytes: what a map's arrays may take at most, whatever a
// system that overcommits lets be allocated. Infinity when the system does not tell.
double PhysicalMemoryBytes();
// For tests: PhysicalMemoryBytes() gives Bytes from now on; 0 or less gives the machine's again.
void SetPhysicalMemoryForTests(double Bytes);

} // namespace pardel
