// A log that cannot be folded back, as on a full disk: an SQLite file system layered over the
// default one (and made the default for the life of the object) that refuses every write to
// the database file named `name`, from its `nthOpen`-th opening on, while a write-ahead log lies
// beside it. Earlier openings of the same name and every other file write normally.
#pragma once

#include <sqlite3.h>

#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

// Wraps the current default SQLite file system and passes calls on to it, except for chosen writes
// that it answers with SQLITE_FULL. The constructor registers the layer as default, so connections
// opened afterwards without naming a file system go through Open, which decides once per opened
// file whether it is to fail; the write method then checks for the log at each write. The settings
// and the opening count are static, so only one object may live at a time: a second would take the
// first as its base and Open would call itself. Connections opened through the layer must be
// closed before the object ends.
class CFailingWrites {
public:
    CFailingWrites(std::string name, int nthOpen)
    {
        s_name = std::move(name);
        s_nthOpen = nthOpen;
        s_opens = 0;
        s_pBase = sqlite3_vfs_find(nullptr);
        // Starting from a copy leaves deleting, path lookup and the other file system methods as
        // the base has them; only the name, file size and opening are replaced.
        m_vfs = *s_pBase;
        m_vfs.zName = "zb-failing-writes";
        // SQLite allocates this many bytes per open file, so one block holds this layer's File
        // followed by the base's own file object.
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_pBase->szOsFile;
        m_vfs.xOpen = &Open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~CFailingWrites()
    {
        sqlite3_vfs_unregister(&m_vfs);
        // Registering the base again with 1 makes it the default once more, whichever file system
        // SQLite picked when the layer went.
        sqlite3_vfs_register(s_pBase, 1);
    }
    // SQLite keeps the address of m_vfs while it is registered, so the object must stay where it
    // is.
    CFailingWrites(const CFailingWrites&) = delete;
    CFailingWrites& operator=(const CFailingWrites&) = delete;

    static int Opens() { return s_opens; }

private:
    struct File {
        // Must stay the first member: SQLite passes a sqlite3_file pointer, which the methods cast
        // back to File.
        sqlite3_file base;        // methods of this layer
        bool bFailing;
        std::string strLog; // the path of the file's write-ahead log
        // The base's file object starts right behind this one, in the room added to szOsFile.
        sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static int Open(sqlite3_vfs*, sqlite3_filename zName, sqlite3_file* pFile, int flags, int* pOutFlags)
    {
        File* f = reinterpret_cast<File*>(pFile);
        // Null methods tell SQLite not to call xClose after a failed open, when strLog has not
        // been constructed yet.
        f->base.pMethods = nullptr;
        const int rc = s_pBase->xOpen(s_pBase, zName, f->Real(), flags, pOutFlags);
        if (rc != SQLITE_OK)
            return rc;
        static sqlite3_io_methods methods;
        // One table serves every file; each method reaches the base through its own file's Real()
        // methods, so refilling it at each open is harmless to files already open.
        methods = *f->Real()->pMethods;
        methods.xClose = [](sqlite3_file* p) {
            File* self = reinterpret_cast<File*>(p);
            // SQLite frees the block as raw memory, so the string built by placement new is
            // destroyed by hand.
            self->strLog.~basic_string();
            return self->Real()->pMethods->xClose(self->Real());
        };
        methods.xRead = [](sqlite3_file* p, void* buf, int amt, sqlite3_int64 off) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xRead(self->Real(), buf, amt, off);
        };
        methods.xWrite = [](sqlite3_file* p, const void* buf, int amt, sqlite3_int64 off) {
            File* self = reinterpret_cast<File*>(p);
            // Looked up at each write: the same open file accepts writes again once its log is
            // gone. The log is a separate file with bFailing false, so commits can still be
            // appended to it.
            if (self->bFailing && ::access(self->strLog.c_str(), F_OK) == 0)
                return SQLITE_FULL;
            return self->Real()->pMethods->xWrite(self->Real(), buf, amt, off);
        };
        methods.xTruncate = [](sqlite3_file* p, sqlite3_int64 size) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xTruncate(self->Real(), size);
        };
        methods.xSync = [](sqlite3_file* p, int flags) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xSync(self->Real(), flags);
        };
        methods.xFileSize = [](sqlite3_file* p, sqlite3_int64* size) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xFileSize(self->Real(), size);
        };
        methods.xLock = [](sqlite3_file* p, int lock) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xLock(self->Real(), lock);
        };
        methods.xUnlock = [](sqlite3_file* p, int lock) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xUnlock(self->Real(), lock);
        };
        methods.xCheckReservedLock = [](sqlite3_file* p, int* out) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xCheckReservedLock(self->Real(), out);
        };
        methods.xFileControl = [](sqlite3_file* p, int op, void* arg) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xFileControl(self->Real(), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* p) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xSectorSize(self->Real());
        };
        methods.xDeviceCharacteristics = [](sqlite3_file* p) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xDeviceCharacteristics(self->Real());
        };
        methods.xShmMap = [](sqlite3_file* p, int page, int size, int extend, void volatile** out) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xShmMap(self->Real(), page, size, extend, out);
        };
        methods.xShmLock = [](sqlite3_file* p, int offset, int n, int flags) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xShmLock(self->Real(), offset, n, flags);
        };
        methods.xShmBarrier = [](sqlite3_file* p) {
            File* self = reinterpret_cast<File*>(p);
            self->Real()->pMethods->xShmBarrier(self->Real());
        };
        methods.xShmUnmap = [](sqlite3_file* p, int del) {
            File* self = reinterpret_cast<File*>(p);
            return self->Real()->pMethods->xShmUnmap(self->Real(), del);
        };
        methods.iVersion = 2; // no memory-mapped reads: every write goes through xWrite
        f->base.pMethods = &methods;
        f->bFailing = false;
        new (&f->strLog) std::string(zName ? std::string(zName) + "-wal" : std::string());
        const size_t len = zName ? std::strlen(zName) : 0;
        // Compares the end of the path, so 01.mdb matches /tmp/01.mdb; the length check keeps the
        // pointer from going before its start. The flag leaves out logs and journals.
        if ((flags & SQLITE_OPEN_MAIN_DB) && len >= s_name.size() &&
            std::strcmp(zName + len - s_name.size(), s_name.c_str()) == 0)
            f->bFailing = ++s_opens >= s_nthOpen;
        return SQLITE_OK;
    }

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_pBase = nullptr;
    static inline std::string s_name;
    static inline int s_nthOpen = 0;
    static inline int s_opens = 0;
};
