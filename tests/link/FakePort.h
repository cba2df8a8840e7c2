// A recording CommPort on a VirtualClock for the link tests: every write is
// kept with the RTS state at that moment; scripted reply bytes arrive at their
// virtual time (as line callbacks, so also during a pause) and post the
// receive event once the threshold of bytes waits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "CommPort.h"
#include "VirtualClock.h"

namespace zqtest {

class FakePort : public zq::CommPort {
public:
    explicit FakePort(zq::VirtualClock& clock) : clock_(clock) {}

    struct Write {
        std::int64_t atMs;
        std::string bytes;
        bool rts;
        int transmission;  // the count of beginTransmission() calls before it
    };

    bool open(zq::CommError* err) override {
        if (openError_ != 0) {
            if (err) *err = {openError_, openErrorText_};
            return false;
        }
        open_ = true;
        return true;
    }
    void close() override {
        open_ = false;
        inbuf_.clear();
    }
    bool isOpen() const override { return open_; }
    void setRTSEnable(bool on) override {
        rts_ = on;
        rtsLog.push_back(on);
    }
    bool rtsEnable() const override { return rts_; }
    void beginTransmission() override { ++transmissions; }
    bool output(const std::string& bytes) override {
        if (!open_ || takesNothing) return false;
        writes.push_back({clock_.monotonicMs(), bytes, rts_, transmissions});
        if (bytes != std::string(1, '\0') && onFrame) onFrame(bytes);
        return true;
    }
    std::string input() override {
        if (throwOnInput) throw std::runtime_error("read failed");
        std::string s;
        s.swap(inbuf_);
        return s;
    }
    int inBufferCount() const override { return static_cast<int>(inbuf_.size()); }
    void clearInBuffer() override {
        inbuf_.clear();
        ++clears;
    }

    // Bytes reaching the input at atMs.
    void arrive(std::int64_t atMs, std::string bytes) {
        clock_.callAt(
            atMs,
            [this, b = std::move(bytes)] {
                if (!open_) return;
                inbuf_ += b;
                if (!eventPending_ && rThreshold() > 0 && static_cast<int>(inbuf_.size()) >= rThreshold()) {
                    eventPending_ = true;
                    clock_.post([this] {
                        eventPending_ = false;
                        ++events;
                        raiseOnComm(zq::kCommEvReceive);
                    });
                }
            },
            true);
    }
    // Raises the receive event now, whatever waits.
    void raiseNow(int code = zq::kCommEvReceive) { raiseOnComm(code); }
    void putWaiting(const std::string& b) { inbuf_ += b; }

    void setOpenError(int n, std::string text) {
        openError_ = n;
        openErrorText_ = std::move(text);
    }

    // Frames written (the single 00 bytes left out).
    std::vector<std::string> frames() const {
        std::vector<std::string> f;
        for (const auto& w : writes)
            if (w.bytes != std::string(1, '\0')) f.push_back(w.bytes);
        return f;
    }

    std::function<void(const std::string&)> onFrame;
    std::vector<Write> writes;
    std::vector<bool> rtsLog;
    int transmissions = 0;
    // A line that takes nothing: every write is given up, nothing is recorded.
    bool takesNothing = false;
    int clears = 0;
    int events = 0;
    bool throwOnInput = false;

private:
    zq::VirtualClock& clock_;
    bool open_ = false;
    bool rts_ = false;
    int openError_ = 0;
    std::string openErrorText_;
    std::string inbuf_;
    bool eventPending_ = false;
};

// ---- reply builders written from the wire rules ------------------------------

inline std::string hex4(int v) {
    static const char d[] = "0123456789ABCDEF";
    const unsigned u = static_cast<unsigned>(v) & 0xFFFFu;
    return {d[(u >> 12) & 15], d[(u >> 8) & 15], d[(u >> 4) & 15], d[u & 15]};
}

inline std::string withSumAndEnd(std::string body, bool sum) {
    if (sum) {
        unsigned s = 0;
        for (std::size_t i = 1; i < body.size(); ++i) s += static_cast<unsigned char>(body[i]);
        static const char d[] = "0123456789ABCDEF";
        body += d[(s % 256) / 16];
        body += d[s % 16];
    }
    return body + "\r\n";
}

inline std::string addr2(int a) { return std::string{char('0' + a / 10), char('0' + a % 10)}; }

inline std::string readReply(int addr, const std::string& cmd, const std::vector<int>& values, bool sum = false) {
    std::string b = "\x02" + addr2(addr) + cmd + ",OK";
    for (int v : values) b += "," + hex4(v);
    return withSumAndEnd(b, sum);
}

inline std::string writeReply(int addr, const std::string& cmd, bool sum = false) {
    return withSumAndEnd("\x02" + addr2(addr) + cmd + ",OK", sum);
}

inline std::string whoReply(int addr, const std::string& model10, const std::string& opt2, bool sum = false) {
    return withSumAndEnd("\x02" + addr2(addr) + "WHO,OK," + model10 + ",0" + opt2, sum);
}

// A frame's address digits and command.
inline int frameAddr(const std::string& f) { return (f[1] - '0') * 10 + (f[2] - '0'); }
inline std::string frameCmd(const std::string& f) { return f.substr(3, 3); }
inline int frameCount(const std::string& f) { return (f[7] - '0') * 10 + (f[8] - '0'); }

// Register numbers of a DRR frame, values of a DWS frame, pairs of a DWR frame.
inline std::vector<int> drrRegs(const std::string& f) {
    std::vector<int> r;
    for (int i = 0; i < frameCount(f); ++i) r.push_back(std::stoi(f.substr(10 + 5 * i, 4)));
    return r;
}
inline std::vector<std::pair<int, std::string>> dwrPairs(const std::string& f) {
    std::vector<std::pair<int, std::string>> r;
    for (int i = 0; i < frameCount(f); ++i)
        r.emplace_back(std::stoi(f.substr(10 + 10 * i, 4)), f.substr(15 + 10 * i, 4));
    return r;
}
inline std::vector<std::string> dwsValues(const std::string& f) {
    std::vector<std::string> r;
    for (int i = 0; i < frameCount(f); ++i) r.push_back(f.substr(15 + 5 * i, 4));
    return r;
}

// A line of scripted meters: each address holds a register map; reads answer
// the registers, writes store them and answer OK. `dead` addresses stay silent.
struct ScriptedMeters {
    std::map<int, std::map<int, int>> regs;
    // Per address, pattern * 100 + segment (0: the header): the values a
    // load (703 = 2) puts into 800.. or 820...
    std::map<int, std::map<int, std::vector<int>>> blocks;
    std::map<int, bool> dead;
    bool sum = false;
    int delayMs = 20;
    std::vector<std::string> seen;

    std::string answer(const std::string& f) {
        seen.push_back(f);
        const int a = frameAddr(f);
        if (!regs.count(a) || dead[a]) return {};
        auto& r = regs[a];
        const std::string cmd = frameCmd(f);
        if (cmd == "WHO") return whoReply(a, "ZQ540-KX21", "09", sum);
        if (cmd == "DRR") {
            std::vector<int> v;
            for (int reg : drrRegs(f)) v.push_back(r[reg]);
            return readReply(a, cmd, v, sum);
        }
        if (cmd == "DRS") {
            const int start = std::stoi(f.substr(10, 4));
            std::vector<int> v;
            for (int i = 0; i < frameCount(f); ++i) v.push_back(r[start + i]);
            return readReply(a, cmd, v, sum);
        }
        if (cmd == "DWR") {
            bool load = false;
            for (auto& [reg, hv] : dwrPairs(f)) {
                r[reg] = std::stoi(hv, nullptr, 16);
                load = load || (reg == 703 && r[reg] == 2);
            }
            // The pattern load: header (segment 0) into 800.., a segment into 820..
            if (load) {
                const auto it = blocks[a].find(r[700] * 100 + r[702]);
                const int base = r[702] == 0 ? 800 : 820;
                if (it != blocks[a].end())
                    for (std::size_t k = 0; k < it->second.size(); ++k) r[base + static_cast<int>(k)] = it->second[k];
            }
            return writeReply(a, cmd, sum);
        }
        if (cmd == "DWS") {
            const int start = std::stoi(f.substr(10, 4));
            int i = 0;
            for (auto& hv : dwsValues(f)) r[start + i++] = std::stoi(hv, nullptr, 16);
            return writeReply(a, cmd, sum);
        }
        return {};
    }

    void attach(FakePort& port, zq::VirtualClock& clock) {
        port.onFrame = [this, &port, &clock](const std::string& f) {
            const std::string rep = answer(f);
            if (!rep.empty()) port.arrive(clock.monotonicMs() + delayMs, rep);
        };
    }
};

}  // namespace zqtest
