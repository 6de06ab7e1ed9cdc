// Trades by index and the bulk commands: each all or nothing, a vanished trade changing nothing.
#include "TradeFixture.h"
#include "support/FlushFaults.h"
#include "support/ReaderAtFailure.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {
long long Sum(CDaoDatabase& db, const char* sql) { return db.QueryValue(sql).AsInt64(); }
} // namespace

class TradeStoreTest : public TradeFixture {};

TEST_F(TradeStoreTest, LoadUpdateDeleteByIndex)
{
    CTradeStore store(Db());
    const int64_t a = Trade("1301", "2024/01/10", STradeRecord::kSell, 200, 523.3, 2, "極洋", 0.29, 100, 8, "源泉");
    std::optional<STradeRecord> r = store.Load(static_cast<int32_t>(a));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->unit, -200);
    EXPECT_EQ(r->kind, "売");
    EXPECT_EQ(r->group, 2);
    EXPECT_DOUBLE_EQ(r->price, 523.3);
    EXPECT_EQ(r->date.Format("%Y/%m/%d"), "2024/01/10");
    r->name.clear();
    r->price = 600;
    EXPECT_TRUE(store.Update(*r));
    EXPECT_TRUE(Db().QueryValue("SELECT name FROM history").IsNull()); // no name is Null
    EXPECT_EQ(store.Load(static_cast<int32_t>(a))->price, 600);
    EXPECT_FALSE(store.Load(999));
    r->index = 999;
    EXPECT_FALSE(store.Update(*r));
    EXPECT_FALSE(store.Delete(999));
    EXPECT_TRUE(store.Delete(static_cast<int32_t>(a)));
    EXPECT_FALSE(store.HasTrades());
}

TEST_F(TradeStoreTest, BulkCommandsAreAllOrNothing)
{
    CTradeStore store(Db());
    const auto a = static_cast<int32_t>(Trade("1301", "2024/01/10", STradeRecord::kSell, 200, 523.3, 0, "極洋", 0.1, 99));
    const auto b = static_cast<int32_t>(Trade("7203", "2024/01/11", STradeRecord::kBuy, 100, 2000, 0));

    CTradeStore::SBulkResult copied = store.CopyToTable({a, b}, 4);
    EXPECT_TRUE(copied.Ok());
    EXPECT_EQ(copied.nDone, 2);
    EXPECT_EQ(Sum(Db(), "SELECT count(*) FROM history WHERE \"group\" = 4 AND price = 523.3 AND unit = -200 AND "
                        "coefficient2 = 99 AND name = '極洋'"),
              1);

    // A vanished trade in the middle: nothing at all changes, and the index is named.
    for (int command = 0; command < 3; ++command) {
        SCOPED_TRACE(command);
        const long long before = Sum(Db(), "SELECT total(\"index\" * 7 + \"group\") + count(*) FROM history");
        const std::vector<int32_t> sel = {a, 12345, b};
        const CTradeStore::SBulkResult res = command == 0 ? store.CopyToTable(sel, 5)
                                             : command == 1 ? store.MoveToTable(sel, 5)
                                                            : store.DeleteMany(sel);
        EXPECT_FALSE(res.Ok());
        EXPECT_EQ(res.nMissing, 12345);
        EXPECT_EQ(res.nDone, 0);
        EXPECT_EQ(Sum(Db(), "SELECT total(\"index\" * 7 + \"group\") + count(*) FROM history"), before);
    }
    EXPECT_EQ(CTradeStore::MissingText(12345), "INDEX 12345 の売買履歴が見つかりません。\n何も変更していません。");

    CTradeStore::SBulkResult moved = store.MoveToTable({a, b}, 7);
    EXPECT_EQ(moved.nDone, 2);
    EXPECT_EQ(Sum(Db(), "SELECT count(*) FROM history WHERE \"group\" = 7"), 2);
    EXPECT_EQ(CTradeStore::MovedText(2, 7), "移動終了 (2件をテーブル7へ)");
    EXPECT_EQ(store.DeleteMany({a, b}).nDone, 2);
    EXPECT_EQ(Sum(Db(), "SELECT count(*) FROM history"), 2);
}

TEST_F(TradeStoreTest, TableNamesForTheChoice)
{
    Db().Execute("UPDATE portname SET name = '長期' WHERE no = 1");
    Db().Execute("UPDATE portname SET name = '' WHERE no = 2");
    const std::vector<std::string> names = CTradeStore(Db()).TableNames();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[1], "1:長期");
    EXPECT_EQ(names[2], "2:(名称未定義)");
    EXPECT_EQ(names[9].substr(0, 2), "9:");
}

// A trade whose commit failed at the flush of the main database's log is told as failed (a full
// disk as 3026, though the disk shows free blocks): it is not in the history after the program
// is killed with the trade window's connection still open, nor after another connection on the
// file is, nor when another connection (of the program, or of another program) was reading the
// file while its log held a commit: that commit stays.
TEST_F(TradeStoreTest, ATradeWhoseCommitFlushFailedStaysOutAfterAKill)
{
    using zbtest::EReader;
    const struct {
        int nError;
        long nCode;
        bool bOtherKilled;   // the trade window closes; another connection is open at the kill
        EReader reader;      // who reads the file at the failure, the log holding a commit
    } cases[] = {
        {EIO, 3000, false, EReader::None},      {ENOSPC, 3026, false, EReader::None},
        {EDQUOT, 3026, false, EReader::None},   {EIO, 3000, true, EReader::None},
        {EIO, 3000, false, EReader::Here},      {ENOSPC, 3026, false, EReader::Here},
        {EIO, 3000, false, EReader::Elsewhere}, {ENOSPC, 3026, false, EReader::Elsewhere},
    };
    const std::string path = Db().GetName();
    Trade("1301", "2024/01/10", STradeRecord::kBuy, 100, 500);
    Db().Close();
    int nCase = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nError) + (c.bOtherKilled ? " other" : "") + " reader " +
                     std::to_string(static_cast<int>(c.reader)));
        // A commit in the log before the failing one: the table's name.
        const std::string name = "長期" + std::to_string(++nCase);
        const std::string rename = "UPDATE portname SET name = '" + name + "' WHERE no = 1";
        zbtest::CReaderAtFailure reader(c.reader, path, rename, "SELECT code FROM history");
        ASSERT_TRUE(reader.Start());
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            CDaoDatabase other;
            other.Open(path);
            reader.Hold();
            auto window = std::make_unique<CDaoDatabase>();
            window->Open(path);
            if (c.reader == EReader::None)
                window->Execute(rename);
            STradeRecord r;
            r.code = "7203";
            r.date = CDateTime(2024, 1, 11, 0, 0, 0);
            r.kind = STradeRecord::kBuy;
            r.unit = 100;
            r.price = 2000;
            zbtest::CFlushFaults::FailNextCommitFlush(".mdb-wal", c.nError);
            long nCode = 0;
            try {
                CTradeStore(*window).Add(r);
            } catch (const CDaoException& e) {
                nCode = e.m_nErrorCode;
            }
            if (c.bOtherKilled)
                window.reset();
            _exit(nCode == c.nCode ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        reader.Stop();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "not told as error " << c.nCode;
        EXPECT_EQ(Count("SELECT count(*) FROM history WHERE code = '7203'"), 0);
        EXPECT_EQ(Count("SELECT count(*) FROM history WHERE code = '1301'"), 1);
        EXPECT_EQ(Db().QueryValue("SELECT name FROM portname WHERE no = 1").AsString(), name);
        EXPECT_EQ(Db().QueryValue("PRAGMA integrity_check").AsString(), "ok");
        Db().Close();
    }
}
