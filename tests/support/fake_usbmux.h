// A small usbmux service of the tests' own, reached through
// USBMUXD_SOCKET_ADDRESS. It speaks the plist form of the protocol: a 16-byte
// little-endian header (length, version, message 8, tag) and an XML property
// list. A "ListDevices" request gets the device list; a "Connect" request a
// "Result" and, when the device takes the port, the connection turns into a
// byte stream that the service echoes, or that a test serves as the device
// (serve), or that the device's handler for that port serves (several ports
// per device, each with its own handler). Plugging and unplugging is a change
// of the device list.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <plist/plist.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base.h"
#include "tests/support/fake_device.h"

// What a device does with a stream to one of its ports (on the stream's thread).
typedef std::function<void(int fd)> FakePortHandler;

struct FakeDevice {
    u32 id;
    std::string udid;
    u16 port;                                  // a port it accepts without a handler, 0 for none
    std::map<u16, FakePortHandler> handlers{}; // more ports, each served by its handler
};

// Reads one length-prefixed frame from a blocking stream; false at its end.
inline bool FakeUsbmux_ReadFrame(int fd, std::string* payload)
{
    u8 header[4];
    for (size_t got = 0; got < 4;) {
        ssize_t n = recv(fd, header + got, 4 - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    u32 length = u32(header[0]) << 24 | u32(header[1]) << 16 | u32(header[2]) << 8 | header[3];
    payload->assign(length, '\0');
    for (size_t got = 0; got < length;) {
        ssize_t n = recv(fd, payload->data() + got, length - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// The handler of a device's port 9000: every "/tavik" query frame is answered
// with the device's announcement (name, 5800, 0, 0), or with "/disconnect"
// once goodbye (when given) is set.
inline FakePortHandler FakeUsbmux_Announcer(const std::string& name, std::atomic<bool>* goodbye = nullptr)
{
    return [name, goodbye](int fd) {
        std::string payload;
        while (FakeUsbmux_ReadFrame(fd, &payload)) {
            if (!IsTavikQuery(payload)) continue;
            std::string answer = Frame(goodbye && *goodbye ? Padded("/disconnect") : TavikAnnouncement(name));
            if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) != ssize_t(answer.size())) return;
        }
    };
}

// The handler of a device's link port (8002): keeps every frame's payload.
struct FakeLinkRecorder {
    std::mutex lock;
    std::vector<std::string> frames;
    std::atomic<int> streams{0};

    FakePortHandler Handler()
    {
        return [this](int fd) {
            streams++;
            std::string payload;
            while (FakeUsbmux_ReadFrame(fd, &payload)) {
                std::lock_guard<std::mutex> hold(lock);
                frames.push_back(payload);
            }
        };
    }
    std::vector<std::string> Frames()
    {
        std::lock_guard<std::mutex> hold(lock);
        return frames;
    }
};

class FakeUsbmux {
public:
    explicit FakeUsbmux(std::vector<FakeDevice> devices) : devices_(std::move(devices))
    {
        char dir[] = "/tmp/tavik-usbmux-XXXXXX";
        EXPECT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        path_ = dir_ + "/usbmuxd";
        listen_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        strncpy(a.sun_path, path_.c_str(), sizeof(a.sun_path) - 1);
        EXPECT_EQ(bind(listen_, (sockaddr*)&a, sizeof(a)), 0);
        EXPECT_EQ(listen(listen_, 8), 0);
        EXPECT_EQ(pipe(stop_), 0);
        setenv("USBMUXD_SOCKET_ADDRESS", ("UNIX:" + path_).c_str(), 1);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~FakeUsbmux()
    {
        close(stop_[1]);
        acceptor_.join();
        CloseStreams();
        for (std::thread& t : handlers_) t.join();
        close(stop_[0]);
        close(listen_);
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }

    // Ends every open stream from the device side, as unplugging would.
    void CloseStreams()
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (int fd : clients_) shutdown(fd, SHUT_RDWR);
    }

    // Plugs and unplugs: the new list is what "ListDevices" answers; the
    // streams of devices no longer listed end.
    void SetDevices(std::vector<FakeDevice> devices)
    {
        std::lock_guard<std::mutex> hold(lock_);
        devices_ = std::move(devices);
        for (auto& [fd, udid] : streams_) {
            bool listed = false;
            for (const FakeDevice& dev : devices_) listed |= dev.udid == udid;
            if (!listed) shutdown(fd, SHUT_RDWR);
        }
    }

    // Plays the device side of each stream (on the stream's own thread)
    // instead of echoing; set it before the first connection.
    std::function<void(int fd, const FakeDevice& device)> serve;

    std::vector<u16> connectPorts; // ports of accepted Connect requests

private:
    void AcceptLoop()
    {
        for (;;) {
            pollfd p[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(p, 2, -1) < 0 || p[1].revents) return;
            int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> hold(lock_);
            clients_.push_back(fd);
            handlers_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    static bool ReadAll(int fd, void* buffer, size_t n)
    {
        u8* p = (u8*)buffer;
        while (n) {
            ssize_t r = recv(fd, p, n, 0);
            if (r <= 0) return false;
            p += r;
            n -= (size_t)r;
        }
        return true;
    }

    static void Reply(int fd, u32 tag, plist_t dict)
    {
        char* xml = nullptr;
        uint32_t len = 0;
        plist_to_xml(dict, &xml, &len);
        u32 header[4] = {16 + len, 1, 8, tag};
        send(fd, header, sizeof(header), MSG_NOSIGNAL);
        send(fd, xml, len, MSG_NOSIGNAL);
        free(xml);
    }

    static void ReplyResult(int fd, u32 tag, u32 number)
    {
        plist_t d = plist_new_dict();
        plist_dict_set_item(d, "MessageType", plist_new_string("Result"));
        plist_dict_set_item(d, "Number", plist_new_uint(number));
        Reply(fd, tag, d);
        plist_free(d);
    }

    void ReplyDeviceList(int fd, u32 tag)
    {
        std::vector<FakeDevice> devices;
        {
            std::lock_guard<std::mutex> hold(lock_);
            devices = devices_;
        }
        plist_t list = plist_new_array();
        for (const FakeDevice& dev : devices) {
            plist_t props = plist_new_dict();
            plist_dict_set_item(props, "ConnectionType", plist_new_string("USB"));
            plist_dict_set_item(props, "DeviceID", plist_new_uint(dev.id));
            plist_dict_set_item(props, "LocationID", plist_new_uint(0));
            plist_dict_set_item(props, "ProductID", plist_new_uint(0x12a8));
            plist_dict_set_item(props, "SerialNumber", plist_new_string(dev.udid.c_str()));
            plist_t entry = plist_new_dict();
            plist_dict_set_item(entry, "DeviceID", plist_new_uint(dev.id));
            plist_dict_set_item(entry, "MessageType", plist_new_string("Attached"));
            plist_dict_set_item(entry, "Properties", props);
            plist_array_append_item(list, entry);
        }
        plist_t d = plist_new_dict();
        plist_dict_set_item(d, "DeviceList", list);
        Reply(fd, tag, d);
        plist_free(d);
    }

    static u64 UintOf(plist_t dict, const char* key)
    {
        uint64_t v = 0;
        plist_t item = plist_dict_get_item(dict, key);
        if (item && plist_get_node_type(item) == PLIST_UINT) plist_get_uint_val(item, &v);
        return v;
    }

    void Serve(int fd)
    {
        u32 header[4];
        while (ReadAll(fd, header, sizeof(header)) && header[0] >= 16 && header[0] < 65536) {
            std::vector<char> payload(header[0] - 16);
            if (!ReadAll(fd, payload.data(), payload.size())) return;
            plist_t request = nullptr;
            plist_from_xml(payload.data(), (uint32_t)payload.size(), &request);
            if (!request) return;
            char* type = nullptr;
            plist_t t = plist_dict_get_item(request, "MessageType");
            if (t) plist_get_string_val(t, &type);
            std::string kind = type ? type : "";
            free(type);
            u32 device = (u32)UintOf(request, "DeviceID");
            u16 port = (u16)ntohs((u16)UintOf(request, "PortNumber"));
            plist_free(request);

            if (kind == "ListDevices")
                ReplyDeviceList(fd, header[3]);
            else if (kind == "Connect") {
                FakeDevice accepted = {};
                bool accepts = false;
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    for (const FakeDevice& dev : devices_)
                        if (dev.id == device && ((dev.port != 0 && dev.port == port) || dev.handlers.count(port))) {
                            accepts = true;
                            accepted = dev;
                        }
                    if (accepts) {
                        connectPorts.push_back(port);
                        streams_.emplace_back(fd, accepted.udid);
                    }
                }
                ReplyResult(fd, header[3], accepts ? 0 : 3);
                if (accepts) {
                    auto handler = accepted.handlers.find(port);
                    if (handler != accepted.handlers.end())
                        handler->second(fd);
                    else if (serve)
                        serve(fd, accepted);
                    else
                        Echo(fd);
                }
                return;
            } else
                ReplyResult(fd, header[3], 1);
        }
    }

    static void Echo(int fd)
    {
        char buffer[4096];
        for (;;) {
            ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0 || send(fd, buffer, (size_t)n, MSG_NOSIGNAL) != n) return;
        }
    }

    std::vector<FakeDevice> devices_;
    std::string dir_, path_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex lock_;
    std::vector<int> clients_;
    std::vector<std::pair<int, std::string>> streams_; // stream descriptor and its device
    std::vector<std::thread> handlers_;
};

// Two devices: the first takes no port, the second takes 2000 only.
