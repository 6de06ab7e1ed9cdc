// What a commit whose log flush failed leaves behind. SQLite writes a commit's frames into the
// write-ahead log and flushes them; when that flush fails the commit fails, but its frames stay
// in the log, whole and with valid checksums. The log's shared index never counts them, so no
// connection reads them, yet the next recovery of the log (after a kill, or when another
// connection on the file dies) rebuilds the index from the log itself and brings the failed
// commit back. Emptying the log removes them, but only when no connection, of this process or
// another, is reading what the log holds; otherwise the log is cut back to the end of its last
// commit, which is where every reader of the log stops anyway.
#pragma once

#include <functional>

struct sqlite3;

namespace zb::jet {

// Makes sure nothing past the last commit the log's index counts can be read back from the log of
// connection `db` (read-write, outside a transaction): empties the log, after the program's own
// reads are finished where a read kept it (SetOwnReadsFinisher), or cuts it back under the file's
// write lock. False when neither could be done (another connection writes the file, a read of
// this connection is left, the disk failed): a later recovery of the log may then bring a failed
// commit back. Called by the thread that owns the connection; a helper thread leaves it to the
// thread that joins it (CFailedCommits).
bool ClearFailedFrames(sqlite3* db);

// ClearFailedFrames where another program's write lock on the file is waited for as every writer
// of the program waits (RetryOnLocked): throws CDaoException 3050 when the lock stays.
bool ClearFailedFramesWaiting(sqlite3* db);

// How the program reads to the end whatever it reads a step at a time (a chart's older bars):
// such a read keeps the log of its file from being emptied, and one on the failing connection
// keeps that connection from doing anything after a failed commit. Those reads belong to the
// thread that sets the finisher (the interface thread): ClearFailedFrames runs it there only,
// never from within itself; none until set.
void SetOwnReadsFinisher(std::function<void()> finish);

// A commit of connection `db` begins on the calling thread (its commit hook): a failure of the
// statement under way is then a failed commit, whose frames may be left in the log.
void NoteCommitBegun(sqlite3* db);
// Whether the statement of `db` that just ended on the calling thread began a commit; forgets it.
bool TakeCommitBegun(sqlite3* db);

// Added to the report of a failed commit whose frames could not be cleared: until the log is
// emptied, a program that ends without closing the file would bring the change back.
constexpr const char* kFailedFramesLeft =
    "（書き込めなかった変更がログ（-wal）に残っています。このファイルを開いているほかのプログラムを"
    "閉じてから、このプログラムを正常に終了してください）";

// Size of the log's header and of a frame's own header, in bytes, as SQLite writes them.
constexpr long long kLogHeaderSize = 32;
constexpr long long kFrameHeaderSize = 24;

// Where the log's last commit ends, for `nFrames` frames of `nPageSize` bytes.
constexpr long long LogEndAfter(int nFrames, int nPageSize)
{
    return kLogHeaderSize + static_cast<long long>(nFrames) * (nPageSize + kFrameHeaderSize);
}

} // namespace zb::jet
