// Before any Qt header: GLib names a structure member "signals", which Qt defines as a word.
#include <umockdev.h>

#include "i2cdev/UmockdevNode.h"

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kestrin::i2cdev {

namespace {

/// The i2c-dev character devices' major number, as stat() shows it on the node.
constexpr int kI2cDevMajor = 89;

/// A block of the program's memory as umockdev hands it over; the blocks reached from it are
/// kept until the request completes, when umockdev copies their changes back.
class UmockdevBlock final : public ClientBlock {
  public:
    UmockdevBlock(UMockdevIoctlData* data, bool owned) : data_(data), owned_(owned) {}
    ~UmockdevBlock() override {
        children_.clear();
        if (owned_) g_object_unref(data_);
    }
    UmockdevBlock(const UmockdevBlock&) = delete;
    UmockdevBlock& operator=(const UmockdevBlock&) = delete;

    std::span<std::uint8_t> Bytes() override {
        if (data_->data == nullptr || data_->data_len <= 0) return {};
        return {data_->data, static_cast<std::size_t>(data_->data_len)};
    }

    ClientBlock* Follow(std::size_t offset, std::size_t length) override {
        if (offset + sizeof(void*) > Bytes().size()) return nullptr;
        GError* error = nullptr;
        UMockdevIoctlData* child = umockdev_ioctl_data_resolve(data_, offset, length, &error);
        if (child == nullptr) {
            g_clear_error(&error);
            return nullptr;
        }
        children_.push_back(std::make_unique<UmockdevBlock>(child, true));
        return children_.back().get();
    }

  private:
    UMockdevIoctlData* data_;
    bool owned_;
    std::vector<std::unique_ptr<UmockdevBlock>> children_;
};

void Complete(UMockdevIoctlClient* client, const Reply& reply) {
    umockdev_ioctl_client_complete(client, reply.result, reply.error);
}

extern "C" gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer node) {
    return static_cast<UmockdevNode*>(node)->HandleIoctl(client) ? TRUE : FALSE;
}
extern "C" gboolean OnRead(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer node) {
    return static_cast<UmockdevNode*>(node)->HandleRead(client) ? TRUE : FALSE;
}
extern "C" gboolean OnWrite(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer node) {
    return static_cast<UmockdevNode*>(node)->HandleWrite(client) ? TRUE : FALSE;
}
extern "C" void OnVanished(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer node) {
    static_cast<UmockdevNode*>(node)->Forget(client);
}

} // namespace

UmockdevNode::UmockdevNode(int number, const std::string& adapterName, DeviceRequests& requests)
    : requests_(requests), devicePath_("/dev/i2c-" + std::to_string(number)) {
    const std::string name = "i2c-" + std::to_string(number);
    const std::string dev = std::to_string(kI2cDevMajor) + ":" + std::to_string(number) + "\n";
    // Attribute files end in a newline, as the kernel writes them; readers strip it.
    const std::string nameText = adapterName + "\n";
    testbed_ = umockdev_testbed_new();
    gchar* sysPath = umockdev_testbed_add_device(testbed_, "i2c-dev", name.c_str(), nullptr, "name",
                                                 nameText.c_str(), "dev", dev.c_str(), nullptr,
                                                 "DEVNAME", devicePath_.c_str(), nullptr);
    if (sysPath == nullptr) {
        g_object_unref(testbed_);
        throw std::runtime_error("umockdev could not add " + name);
    }
    g_free(sysPath);
    // The test bed makes no node for a device added this way; an empty file is enough for
    // the preload library to send the node's calls to the handler.
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    gchar* node = g_build_filename(root, "dev", name.c_str(), nullptr);
    GError* error = nullptr;
    const bool made = g_file_set_contents(node, "", 0, &error) != FALSE;
    g_free(node);
    g_free(root);
    if (!made) {
        const std::string why = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        g_object_unref(testbed_);
        throw std::runtime_error("cannot make " + devicePath_ + " in the test bed: " + why);
    }

    handler_ = umockdev_ioctl_base_new();
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(OnIoctl), this);
    g_signal_connect(handler_, "handle-read", G_CALLBACK(OnRead), this);
    g_signal_connect(handler_, "handle-write", G_CALLBACK(OnWrite), this);
    g_signal_connect(handler_, "client-vanished", G_CALLBACK(OnVanished), this);
    if (!umockdev_testbed_attach_ioctl(testbed_, devicePath_.c_str(), handler_, &error)) {
        const std::string why = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        g_object_unref(handler_);
        g_object_unref(testbed_);
        throw std::runtime_error("umockdev could not serve " + devicePath_ + ": " + why);
    }
}

UmockdevNode::~UmockdevNode() {
    umockdev_testbed_detach_ioctl(testbed_, devicePath_.c_str(), nullptr);
    g_object_unref(handler_);
    // Removes the test bed's folder.
    g_object_unref(testbed_);
}

OpenFile& UmockdevNode::FileOf(UMockdevIoctlClient* client) {
    std::lock_guard lock(filesMutex_);
    return files_[client];
}

void UmockdevNode::Forget(UMockdevIoctlClient* client) {
    std::lock_guard lock(filesMutex_);
    files_.erase(client);
}

bool UmockdevNode::HandleIoctl(UMockdevIoctlClient* client) {
    Reply reply;
    {
        UmockdevBlock argument(umockdev_ioctl_client_get_arg(client), false);
        reply =
            requests_.Ioctl(FileOf(client), umockdev_ioctl_client_get_request(client), argument);
        // Completing copies the blocks' changes back; they are let go after it.
        Complete(client, reply);
    }
    return true;
}

bool UmockdevNode::HandleRead(UMockdevIoctlClient* client) {
    UmockdevBlock buffer(umockdev_ioctl_client_get_arg(client), false);
    Complete(client, requests_.Read(FileOf(client), buffer.Bytes()));
    return true;
}

bool UmockdevNode::HandleWrite(UMockdevIoctlClient* client) {
    UmockdevBlock bytes(umockdev_ioctl_client_get_arg(client), false);
    Complete(client, requests_.Write(FileOf(client), bytes.Bytes()));
    return true;
}

} // namespace kestrin::i2cdev
