#pragma once
// /dev/i2c-N and /sys/class/i2c-dev/i2c-N in a umockdev test bed, with every open, ioctl,
// read and write on the node answered by DeviceRequests. umockdev calls the handler on a
// worker thread of its own; the requests' bus must be safe to use from there.

#include "i2cdev/DeviceRequests.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

namespace kestrin::i2cdev {

class UmockdevNode {
  public:
    /// Builds the test bed (which sets UMOCKDEV_DIR in this process's environment, for the
    /// commands started after it) with bus `number` named `adapterName`. Throws
    /// std::runtime_error when umockdev refuses.
    UmockdevNode(int number, const std::string& adapterName, DeviceRequests& requests);
    ~UmockdevNode();
    UmockdevNode(const UmockdevNode&) = delete;
    UmockdevNode& operator=(const UmockdevNode&) = delete;

    const std::string& DevicePath() const { return devicePath_; }

    // The handler's signals, on umockdev's worker thread.
    bool HandleIoctl(UMockdevIoctlClient* client);
    bool HandleRead(UMockdevIoctlClient* client);
    bool HandleWrite(UMockdevIoctlClient* client);
    void Forget(UMockdevIoctlClient* client);

  private:
    OpenFile& FileOf(UMockdevIoctlClient* client);

    DeviceRequests& requests_;
    std::string devicePath_;
    UMockdevTestbed* testbed_ = nullptr;
    UMockdevIoctlBase* handler_ = nullptr;
    std::mutex filesMutex_;
    std::map<UMockdevIoctlClient*, OpenFile> files_;
};

} // namespace kestrin::i2cdev
