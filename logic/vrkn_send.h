// What the link editor's send needs of the central unit, as a small interface, and the one
// over the central-unit manager of the open project.
#pragma once

class IVrknZntrLink
{
  public:
    virtual ~IVrknZntrLink() = default;
    // The unit is connected and answers.
    virtual bool IsConnected() const = 0;
    // Set: the manager switches monitoring on again once the link program has gone up (it
    // clears the flag then).
    virtual void SetWchnResume(bool bResume) = 0;
    virtual bool GetWchnResume() const = 0;
    // The link program is on its way to the unit, from the request to the end of the upload.
    virtual bool IsVrknUploadRunning() const = 0;
};

// Over the central-unit manager (IZntrVrkn): without a manager nothing is connected or running.
IVrknZntrLink& GetVrknZntrLink();
