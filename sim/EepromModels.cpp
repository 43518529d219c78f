/*
 * Holds a fixed table of 24Cxx EEPROM models, smallest first, and finds one by walking it until a
 * name matches. A returned pointer refers to constant storage that lasts for the whole program, so
 * callers never free it.
 */
#include "sim/EepromModels.h"

#include "platform/IniFile.h"

#include <array>

namespace kestrin::sim {

namespace {

constexpr std::array<EepromModel, 10> kModels{{
    {"24C01", 128, 8, 1},
    {"24C02", 256, 8, 1},
    {"24C04", 512, 16, 1},
    {"24C08", 1024, 16, 1},
    {"24C16", 2048, 16, 1},
    {"24C32", 4096, 32, 2},
    {"24C64", 8192, 32, 2},
    {"24C128", 16384, 64, 2},
    {"24C256", 32768, 64, 2},
    {"24C512", 65536, 128, 2},
}};

} // namespace

std::span<const EepromModel> EepromModels() {
    return kModels;
}

const EepromModel* FindEepromModel(std::string_view name) {
    for (const EepromModel& model : kModels) {
        if (platform::SameName(model.name, name)) return &model;
    }
    return nullptr;
}

} // namespace kestrin::sim
