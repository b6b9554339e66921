// The exception classes of the application framework that the program throws and catches.
#pragma once

class CException
{
  public:
    virtual ~CException() = default;
};

// An operation the window or control does not support (a missing dialog control, a failed subclassing).
class CNotSupportedException : public CException
{
};

// A check refused what the user entered; its message was shown already.
class CUserException : public CException
{
};
