// What the figure model asks of the scene that holds it. The scene layer
// installs its implementation at start-up; without one (tests, tools that
// load a figure alone) the requests go nowhere.
#pragma once

class ISceneServices {
public:
    virtual ~ISceneServices() = default;
    // Stores flag as the project's modified state and passes it to the open
    // document.
    virtual void SetModified(int flag) = 0;
};

// nullptr removes the services.
void SetSceneServices(ISceneServices* services);
ISceneServices* GetSceneServices();
// SetModified on the installed services, if any.
void SetSceneModified(int flag);
