#pragma once

namespace kestrane {

// Clears the upper halves of the processor's wide vector registers on this thread.
//
// Qt's string hashing uses 256-bit instructions and can return with those halves still in use.
// Until they are cleared, every older SSE instruction the thread runs pays for them: OpenSSL's
// AES as libssh2 calls it (one 16-byte block at a time) became three times slower, an SFTP send
// of 512 MiB taking 6 s instead of 1.8, after the worker had merely hashed a folder name. Called
// before handing the thread to libcurl, it costs a cycle.
void ClearUpperVectorRegisters();

} // namespace kestrane
