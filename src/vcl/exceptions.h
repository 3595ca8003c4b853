#pragma once
// The class library's exception types. Every failure the program reports travels as one of
// these; Application::HandleException shows its Message (an EAbort shows nothing).
#include <QString>
#include <QByteArray>
#include <exception>

namespace vcl {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A silent abort: ends the operation and is shown by nobody.
class EAbort : public Exception {
public:
    explicit EAbort(QString message = QStringLiteral("Operation aborted")) : Exception(std::move(message)) {}
};

class EDatabaseError : public Exception {
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    EInOutError(QString message, int errorCode = 0) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

class EConvertError : public Exception {
    using Exception::Exception;
};

class EListError : public Exception {
public:
    explicit EListError(QString message = QStringLiteral("List index out of bounds")) : Exception(std::move(message)) {}
};

// Raised by TIniFile when a value cannot be written: "Unable to write to <path>".
class EIniFileException : public Exception {
    using Exception::Exception;
};

[[noreturn]] inline void Abort() { throw EAbort(); }

} // namespace vcl
