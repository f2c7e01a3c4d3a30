// Number conversions, file tests and text-file lines of the run-time layer.
// Numbers are read in the notation of the data files whatever the locale: "." only.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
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

// Reads up to Size bytes of File, the open file FileName, into Buffer: the count read, 0 at its
// end. A read that fails is never taken for the end: it raises EInOutError "Unable to read file
// "<name>" (<reason>)" as an EFileError of FileName.
size_t ReadFileBlock(std::FILE* File, const std::string& FileName, char* Buffer, size_t Size);
// The whole of FileName, read by ReadFileBlock; one that cannot be opened raises EFOpenError
// "Unable to open file "<name>"".
std::string ReadFileBytes(const std::string& FileName);
// For tests, set while no file is read: the Nth read of FileName from now on (1 the next) by
// ReadFileBlock fails with Error instead of reading; Nth 0 or less fails none.
void FailFileReadForTests(const std::string& FileName, int Nth, int Error = EIO);

// Reads the next line of F into Line, without its end (LF, CR or CR LF). Meeting the end of F
// sets F's end-of-file state; read there, Line is empty.
void ReadLn(std::istream& F, std::string& Line);

// The machine's physical memory in bytes: what a map's arrays may take at most, whatever a
// system that overcommits lets be allocated. Infinity when the system does not tell.
double PhysicalMemoryBytes();
// For tests: PhysicalMemoryBytes() gives Bytes from now on; 0 or less gives the machine's again.
void SetPhysicalMemoryForTests(double Bytes);

} // namespace pardel
