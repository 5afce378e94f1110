// What the serial tests share: the manual clock of the net tests, ports mapped to virtual
// pairs through QV_COMn, and the far end of a pair held by the test.
#pragma once

#include "nettest.h"
#include "platserial.h"
#include "serial.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace serialtest {

class SerialTest : public nettest::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        for (int i = 1; i <= SERIAL_PORTS; i++) unsetenv(("QV_COM" + std::to_string(i)).c_str());
    }
    void TearDown() override {
        closeallserial();
        for (PLATSERIAL *s : far) plat_serialclose(s);
        far.clear();
        plat_serialvirtualreset();
        NetTest::TearDown();
    }
    // Maps COM(port + 1) to the device path.
    static void mapport(int port, const std::string &path) {
        setenv(("QV_COM" + std::to_string(port + 1)).c_str(), path.c_str(), 1);
    }
    // Opens the port on end 0 of a fresh pair and holds end 1 for the test.
    PLATSERIAL *pairport(int port, const std::string &name) {
        mapport(port, "virtual:" + name);
        EXPECT_EQ(serialopen(port), 1);
        PLATSERIAL *end = plat_serialopenpath(("virtual:" + name).c_str());
        EXPECT_NE(end, nullptr);
        far.push_back(end);
        return end;
    }
    static std::string readall(PLATSERIAL *end) {
        std::string out;
        char buf[256];
        for (int n; (n = plat_serialread(end, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
        return out;
    }
    static std::string take(int port) {
        std::string out(size_t(SERIAL_RING), '\0');
        out.resize(size_t(serialread(port, SERIAL_RING, out.data())));
        return out;
    }
    std::vector<PLATSERIAL *> far;
};

} // namespace serialtest
