#pragma once
// A feed bridge for tests and benchmarks: it serves one service of the live feed protocol
// (docs/feed-protocol.md) on its socket in the user's private runtime folder, accepts the
// configured topics and refuses others, records every advise start and stop per topic and
// item, and on command pushes values, ends a topic's conversations, shuts the service down
// or sends broken bytes.
//
//   CFakeFeedServer feed;               // service "RSS" under $XDG_RUNTIME_DIR/zembrax-dde
//   feed.AcceptTopics({"7203.T"});
//   feed.Push("7203.T", "現在値", "1234.5");

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CFakeFeedServer {
public:
    struct SAdvise {
        std::string topic;
        std::string item;
        bool bStart = true;
    };

    explicit CFakeFeedServer(std::string service = "RSS");
    ~CFakeFeedServer();
    CFakeFeedServer(const CFakeFeedServer&) = delete;
    CFakeFeedServer& operator=(const CFakeFeedServer&) = delete;

    // Topics the server accepts; with none given, every topic is accepted.
    void AcceptTopics(std::vector<std::string> topics);

    // Sends the value to every conversation that advises the item of the topic; returns how
    // many it reached. The value is kept for requests.
    int Push(const std::string& topic, const std::string& item, const std::string& value);
    // Ends every conversation on the topic, as a bridge whose stock went away does.
    void DropTopic(const std::string& topic);
    // Announces the service's end, closes every connection and stops listening.
    void Shutdown();
    // While held, requests are read but wait for their answers, as with a bridge that answers
    // slowly; releasing sends the answers in order.
    void HoldAnswers(bool bHold);
    // Sends these bytes as they are to every client.
    void SendRaw(const std::string& bytes);

    // Every advise start and stop so far, in arrival order.
    std::vector<SAdvise> AdviseLog() const;
    // Items advised now, over all conversations.
    size_t AdvisedCount() const;
    // The waits' time-outs are far above what the busiest machine takes: only a fault reaches them.
    // Waits until AdvisedCount() is n; false after the time-out.
    bool WaitForAdvised(size_t n, std::chrono::milliseconds timeout = std::chrono::minutes(3)) const;
    // Waits until the clients have read every byte sent to them; false after the time-out.
    bool WaitUntilRead(std::chrono::milliseconds timeout = std::chrono::minutes(3)) const;
    // Connections currently open.
    size_t ClientCount() const;
    // Waits until ClientCount() is n; false after the time-out.
    bool WaitForClients(size_t n, std::chrono::milliseconds timeout = std::chrono::minutes(3)) const;

private:
    struct SClient;

    void AcceptLoop();
    void ServeClient(std::shared_ptr<SClient> pClient);
    void Answer(SClient& client, const std::string& payload);
    size_t AdvisedCountLocked() const;

    std::string m_service;
    std::string m_path;
    int m_listenFd = -1;
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    bool m_bStopping = false;
    bool m_bHold = false;
    std::set<std::string> m_topics;
    std::vector<std::shared_ptr<SClient>> m_clients;
    std::vector<std::thread> m_threads;
    std::vector<SAdvise> m_log;
    std::map<std::pair<std::string, std::string>, std::string> m_values;
    uint32_t m_nextConv = 1;
};
