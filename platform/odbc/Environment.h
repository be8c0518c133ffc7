#pragma once

namespace corvelane::odbc {

// An ODBC environment set to ODBC 3 behaviour. Each Connection owns one.
class Environment {
public:
    Environment();
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    void* handle() const { return m_handle; }

private:
    void* m_handle = nullptr;
};

} // namespace corvelane::odbc
