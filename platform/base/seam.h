// The one form of the layer's replaceable handlers (message box, file and folder chooser, print
// dialog, the serial port's log): the layer calls the installed handler, or gives its own answer
// when none is installed. Installing returns the previous handler, so that a test can put it
// back. Any thread may call and install: the handler is copied under the lock and called outside
// it, so a handler may install another or call the seam again.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace NPlat
{

template <class Signature> class CSeam;

template <class R, class... Args> class CSeam<R(Args...)>
{
  public:
    using Handler = std::function<R(Args...)>;

    Handler Set(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        Handler previous = std::move(m_handler);
        m_handler = std::move(handler);
        return previous;
    }

    // The installed handler's answer; without one, fallback's.
    template <class Fallback> R Call(Fallback&& fallback, Args... args) const
    {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            handler = m_handler;
        }
        if (handler)
            return handler(std::forward<Args>(args)...);
        return std::forward<Fallback>(fallback)(std::forward<Args>(args)...);
    }

  private:
    mutable std::mutex m_mutex;
    Handler m_handler;
};

} // namespace NPlat
