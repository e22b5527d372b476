#pragma once

#include <string>
#include <vector>

namespace pl {

class Node;
class Touch;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };

    explicit Event(Type type) : type(type) {}
    virtual ~Event() = default;

    Type getType() const { return type; }
    // Stops delivery to the listeners after the current one.
    void stopPropagation() { stopped = true; }
    bool isStopped() const { return stopped; }
    // The node of the scene-graph listener being called, or null.
    Node* getCurrentTarget() const { return currentTarget; }
    void setCurrentTarget(Node* node) { currentTarget = node; }

private:
    Type type;
    bool stopped = false;
    Node* currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class Code { BEGAN, MOVED, ENDED, CANCELLED };

    EventTouch(Code code, std::vector<Touch*> touches)
        : Event(Type::TOUCH), code(code), touches(std::move(touches)) {}
    Code getEventCode() const { return code; }
    const std::vector<Touch*>& getTouches() const { return touches; }

private:
    Code code;
    std::vector<Touch*> touches;
};

// Android key codes as the game sees them.
enum class KeyCode { BACK = 6, MENU = 18 };

class EventKeyboard : public Event {
public:
    EventKeyboard(int keyCode, bool pressed)
        : Event(Type::KEYBOARD), keyCode(keyCode), pressed(pressed) {}
    int getKeyCode() const { return keyCode; }
    bool isPressed() const { return pressed; }

private:
    int keyCode;
    bool pressed;
};

// A named event; its user data lives until the dispatch returns.
class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::CUSTOM), name(std::move(name)), userData(userData) {}
    const std::string& getEventName() const { return name; }
    void* getUserData() const { return userData; }
    void setUserData(void* data) { userData = data; }

private:
    std::string name;
    void* userData;
};

} // namespace pl
