/*
 * Runs the month calendar of daily tasks: it builds a grid of day buttons, shows the tasks of the
 * selected day, and puts a chosen task's dice on the hall's board. The calendar data, monthOffset
 * (1 is the current month, larger is further back) and selectedDay together decide what is shown,
 * so a change to them is followed by a rebuild of the grid or by reFreshPropUI. showToday must
 * have filled the data before the grid can be drawn. Starting a task closes the calendar, copies
 * the task into GameState and lays the board after a delay; changeTaskState later marks it won
 * through the same GameState index. An input hold taken in setOpen spans the time the calendar is
 * open and its closing slide.
 */
#include "Classes/DailyTaskLayer.h"

#include <utility>

#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallSave.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"

using gamehall::printed;

namespace {
const eng::Color3B kDayInk(72, 75, 70);
const eng::Color3B kTodayInk(255, 255, 255);
const eng::Vec2 kDayLabelOffset(-1.5f, -3);
const eng::Vec2 kTodayLabelOffset(-2, -3);
constexpr float kRingScale = 0.7f;
constexpr float kRingGrow = 1, kRingBurst = 0.2f, kRingBurstScale = 1.1f;
constexpr int kRingZ = -1;
constexpr int kDayNumZ = 1;  // over the won day's medal
// Places a day's centre from its weekday (1 to 7) and row (from 1). Weekday 1 gives x = 62 - 22 =
// 40 and weekday 7 gives 434 - 22 = 412; row 1 lies 58 - 10 = 48 below the parent's top edge and
// row 2 lies 106 below it.
constexpr float kColumnWidth = 62, kColumnShift = 22, kRowHeight = 58, kRowShift = 10;
constexpr int kWeekdays = 7;

constexpr int kHandZ = 106;
const eng::Vec2 kHandOffset(-60, 75);
constexpr float kHandBeat = 0.5f, kHandSmall = 0.7f, kHandFade = 0.3f;

const eng::Vec2 kSlideDip(0, -50);
const eng::Vec2 kSlideAway(0, 2050);
constexpr float kSlideDipSeconds = 0.1f, kSlideAwaySeconds = 0.5f;
// Equals the dip and the slide together (0.1 + 0.5), so input comes back as the panel finishes
// leaving. Change it along with the slide times.
constexpr float kUnlockAfterClose = 0.6f;
// The dissolve starts 0.1 s after the 0.6 s slide has ended, and the new board is laid 0.1 s after
// that, 0.8 s from the start.
constexpr float kTaskDissolveAfter = 0.7f, kTaskBoardAfter = 0.1f;

// Null when no board node is set or when it is not a GameHallLayer, so callers must test the
// result.
GameHallLayer* theHall() {
    return dynamic_cast<GameHallLayer*>(GameState::getInstance()->boardNode.get());
}

eng::Button* asButton(eng::Node* node) {
    return dynamic_cast<eng::Button*>(node);
}

// Gives all three states the same picture, so a disabled future day or a pressed one does not fall
// back to the picture it was created with.
void setDayPicture(eng::Button* day, const char* frame) {
    const std::string picture = std::string("#") + frame;
    for (auto state : {eng::Button::State::Normal, eng::Button::State::Pressed, eng::Button::State::Disabled})
        day->setBackground(state, picture);
}
}  // namespace

// Indexed by month - 1, with months counted from 1.
const char* const DailyTaskLayer::kMonthNames[12] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                                     "MAY",       "JUNE",     "JULY",     "AUGUST",
                                                     "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

bool DailyTaskLayer::init() {
    return eng::Layer::init();
}

bool DailyTaskLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

eng::Node* DailyTaskLayer::member(const std::string& name) const {
    return members_.get(name);
}

// The backdrop and the panel are found by their place among the children, first and second. A
// child put ahead of them would make removeTask move and fade the wrong nodes.
eng::Node* DailyTaskLayer::backdrop() const {
    return getChildren().empty() ? nullptr : getChildren()[0];
}

eng::Node* DailyTaskLayer::panel() const {
    return getChildren().size() < 2 ? nullptr : getChildren()[1];
}

// Maps the scene's selector names to handlers: three fixed names, then "btn1btn", "btn2btn" and so
// on up to kTasks. An unknown name yields an empty handler. The lambdas copy the method pointer or
// the number, since the table and the loop variable are gone when a button is pressed, but they
// hold the layer by plain pointer.
eng::Control::Handler DailyTaskLayer::resolveSelector(eng::Ref*, const std::string& name) {
    using Handle = void (DailyTaskLayer::*)(eng::Ref*, eng::Control::EventType);
    const std::pair<const char*, Handle> buttons[] = {{"xbtn", &DailyTaskLayer::xbtn},
                                                      {"leftbtn", &DailyTaskLayer::leftbtn},
                                                      {"rightbtn", &DailyTaskLayer::rightbtn}};
    for (const auto& [selector, handle] : buttons)
        if (name == selector)
            return [this, handle = handle](eng::Ref* sender, eng::Control::EventType event) {
                (this->*handle)(sender, event);
            };
    for (int k = 1; k <= OneTaskData::kTasks; ++k)
        if (name == printed("btn%dbtn", k))
            return [this, k](eng::Ref*, eng::Control::EventType event) { taskbtn(k, event); };
    return {};
}

void DailyTaskLayer::onNodeLoaded(eng::Node*) {
    showToday();
}

// The order matters: the date must be read before selectedDay takes it, and the month data must
// exist before the grid is built from it.
void DailyTaskLayer::showToday() {
    calendar.readToday();
    monthOffset = 1;
    selectedDay = calendar.today;
    createData();
    createCalendarWithYM();
}

// Compares a fresh reading of the date with the one the calendar was built for. On the same date
// it returns false and keeps the month and day the player was looking at; on a new date it goes
// back to today and returns true.
bool DailyTaskLayer::followToday() {
    TaskCalendar now;
    now.readToday();
    if (now.year == calendar.year && now.month == calendar.month && now.today == calendar.today) return false;
    showToday();
    return true;
}

void DailyTaskLayer::createData() {
    calendar.createData();
}

// ---------------------------------------------------------------- the grid

bool DailyTaskLayer::isToday(int day) const {
    // An earlier month opens on its first day as the current one opens on today.
    return day == (monthOffset == 1 ? calendar.today : 1);
}

// Looks the button up by its name, the day number as text. Null when the grid is not built or the
// shown month has no such day.
eng::Button* DailyTaskLayer::dayButton(int day) const {
    eng::Node* parent = member("dayParent");
    return parent ? asButton(parent->getChildByName(std::to_string(day))) : nullptr;
}

void DailyTaskLayer::createCalendarWithYM() {
    eng::Node* parent = member("dayParent");
    const int index = shownMonthIndex();
    if (!parent || index >= static_cast<int>(calendar.months.size())) {
        LOG_WARN("task calendar: no day grid (dayParent) or no month %d loaded; the grid is left out", index);
        return;
    }
    // The old buttons go first because days are found by name: a leftover "5" from another month
    // could be returned in place of the new one.
    parent->removeAllChildren();
    eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile("dayNum.plist");
    // The column of day 1, counted from 1 at the left. If it is 6, days 1 and 2 fill columns 6 and
    // 7 of row 1, and day 3 starts row 2 in column 1.
    int weekday = TaskCalendar::getMonthFirst(calendar.year, shownMonth());
    int row = 1;
    const int days = static_cast<int>(calendar.months[static_cast<size_t>(index)].size());
    for (int o = 1; o <= days; ++o) {
        eng::Button* day = eng::Button::create("#task_quan1.png", "#task_quan1.png", "#task_quan1.png");
        day->setName(std::to_string(o));
        // Only the current month can have days still to come. They are disabled, so onDayTapped is
        // not reached from them and selectedDay stays at or before today.
        const bool future = monthOffset == 1 && o > calendar.today;
        day->setEnabled(!future);
        day->addHandler(eng::Control::EventType::TouchUpInside,
                        [this, o](eng::Ref*, eng::Control::EventType) { onDayTapped(o); });
        const eng::Size& size = day->getContentSize();
        const eng::Vec2 centre(size.width / 2, size.height / 2);

        eng::Sprite* ring = eng::Sprite::createWithSpriteFrameName("task_quan3.png");
        ring->setName("selectQuan");
        ring->setScale(kRingScale);
        ring->setVisible(false);
        ring->setPosition(centre);
        day->addChild(ring, kRingZ);

        if (eng::Label* number = eng::Label::createWithBMFont("Font15.fnt", std::to_string(o))) {
            number->setName("dayNum");
            number->setColor(kDayInk);
            number->setPosition(centre + kDayLabelOffset);
            day->addChild(number, kDayNumZ);
        }
        // This has to follow the adding of the ring and the number, because selectAction finds
        // both by name. The day marked here is the one the callers have put in selectedDay: today
        // in the current month, day 1 in an earlier one.
        if (future)
            setDayPicture(day, "48.png");
        else if (isToday(o))
            selectAction(day);

        eng::Sprite* trophy = eng::Sprite::createWithSpriteFrameName("task_pai3.png");
        trophy->setName("trophy");
        trophy->setPosition(centre);
        day->addChild(trophy);
        showTrophy(day, o);

        day->setPosition(static_cast<float>(weekday) * kColumnWidth - kColumnShift,
                         parent->getContentSize().height - kRowHeight * static_cast<float>(row) + kRowShift);
        parent->addChild(day);
        if (weekday == kWeekdays) ++row;
        weekday = weekday % kWeekdays + 1;
    }
    // Comes after the loop because it also refreshes the trophy on the selected day's button,
    // which must already be in the grid.
    reFreshPropUI();
    if (auto* name = dynamic_cast<eng::Label*>(member("monthLb")))
        name->setString(kMonthNames[shownMonth() - 1]);
}

void DailyTaskLayer::showTrophy(eng::Node* day, int dayNumber) const {
    auto* trophy = dynamic_cast<eng::Sprite*>(day ? day->getChildByName("trophy") : nullptr);
    if (!trophy) return;
    // Day numbers start at 1 while the stored days start at 0.
    const int won = getPassTaskNum(shownMonthIndex(), dayNumber - 1);
    // With none won the trophy is hidden and its frame left alone, as the formula below has a
    // picture only for one win or more: with three tasks, 3 wins give task_pai1 and 1 win gives
    // task_pai3.
    trophy->setVisible(won != 0);
    // Gold for all three, silver for two, bronze for one.
    if (won != 0) trophy->setSpriteFrame(printed("task_pai%d.png", OneTaskData::kTasks + 1 - won));
}

// Marks a day as selected: new picture, light number and a ring that grows from 0.7 to full size
// in 1 s, then swells to 1.1 while fading out in 0.2 s, and starts over. The day must not be null.
void DailyTaskLayer::selectAction(eng::Node* day) {
    if (auto* button = asButton(day)) setDayPicture(button, "task_quan2.png");
    const eng::Vec2 centre(day->getContentSize().width / 2, day->getContentSize().height / 2);
    if (eng::Node* ring = day->getChildByName("selectQuan")) {
        // Selecting a day again would otherwise leave two endless loops pulling at the same ring.
        ring->stopAllActions();
        ring->setVisible(true);
        ring->setPosition(centre);
        ring->setScale(kRingScale);
        ring->setOpacity(255);
        ring->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(kRingGrow, 1),
                                  eng::Spawn::create(eng::ScaleTo::create(kRingBurst, kRingBurstScale),
                                                     eng::FadeOut::create(kRingBurst)),
                                  eng::CallFunc::create([ring] {
                                      // The burst ends large and fully transparent, so each round
                                      // has to restore size and opacity or the ring would stay
                                      // unseen after the first.
                                      ring->setScale(kRingScale);
                                      ring->setOpacity(255);
                                  }))));
    }
    if (eng::Node* number = day->getChildByName("dayNum")) {
        number->setColor(kTodayInk);
        number->setPosition(centre + kTodayLabelOffset);
    }
}

// Undoes selectAction. The ring may be stopped at any size or opacity; selectAction resets both
// before showing it again.
void DailyTaskLayer::UnSelectAction(eng::Node* day) {
    if (auto* button = asButton(day)) setDayPicture(button, "task_quan1.png");
    if (eng::Node* ring = day->getChildByName("selectQuan")) {
        ring->stopAllActions();
        ring->setVisible(false);
    }
    if (eng::Node* number = day->getChildByName("dayNum")) {
        number->setColor(kDayInk);
        number->setPosition(eng::Vec2(day->getContentSize().width / 2, day->getContentSize().height / 2) +
                            kDayLabelOffset);
    }
}

void DailyTaskLayer::onDayTapped(int day) {
    removeHand();
    if (day == selectedDay) return;
    // The old day must lose its mark before selectedDay is overwritten, since that field is the
    // only record of which button carries it.
    if (eng::Button* old = dayButton(selectedDay)) UnSelectAction(old);
    selectedDay = day;
    if (eng::Button* now = dayButton(day)) selectAction(now);
    reFreshPropUI();
}

// ---------------------------------------------------------------- the panel

const OneTaskData* DailyTaskLayer::shownTasks() const {
    // Both the month and the day are range checked, and null means there is nothing to show. Day 5
    // reads days[4]. The pointer leads into calendar.months, so it must not be kept across a
    // rebuild of that data.
    const int month = shownMonthIndex();
    if (month < 0 || month >= static_cast<int>(calendar.months.size())) return nullptr;
    const std::vector<DayTaskData>& days = calendar.months[static_cast<size_t>(month)];
    if (selectedDay < 1 || selectedDay > static_cast<int>(days.size())) return nullptr;
    return &days[static_cast<size_t>(selectedDay - 1)].tasks;
}

OneTaskData* DailyTaskLayer::selectedTasks() {
    // Dropping const is valid here because this method is not const and the tasks belong to the
    // layer's own calendar.
    return const_cast<OneTaskData*>(std::as_const(*this).shownTasks());
}

// Brings the panel in line with the selected day and then saves the shown month. Each call saves,
// so a task marked won by changeTaskState is handed to the store without a separate step.
void DailyTaskLayer::reFreshPropUI() {
    const OneTaskData* selected = selectedTasks();
    if (!selected) return;
    const OneTaskData& tasks = *selected;
    // Finds the k-th child of a group by position, from 0; null when the group is absent or has
    // fewer children.
    auto childOf = [this](const char* group, int k) -> eng::Node* {
        eng::Node* node = member(group);
        return node && k < static_cast<int>(node->getChildren().size()) ? node->getChildren()[k] : nullptr;
    };
    for (int k = 0; k < OneTaskData::kTasks; ++k) {
        if (auto* icon = dynamic_cast<eng::Sprite*>(member(printed("TaskIcon%d", k + 1))))
            icon->setTexture(printed("task_ren%d.png", tasks.taskType[k]));
        if (auto* count = dynamic_cast<eng::Label*>(member(printed("TaskLb%d", k + 1))))
            count->setString(printed("%d", tasks.propNum[k]));
        // A won task loses its start button, coin and type mark, so it cannot be started from the
        // panel again.
        const bool open = !tasks.isPass[k];
        for (eng::Node* shown :
             {member(printed("btn%d", k + 1)), childOf("TaskCoin", k), childOf("TaskType", k)})
            if (shown) shown->setVisible(open);
    }
    // A task opens once the one before it is won.
    if (eng::Node* lock = member("gray2")) lock->setVisible(!tasks.isPass[0]);
    // Looks at the second task only; the second has its own lock on the first, which keeps the
    // order.
    if (eng::Node* lock = member("gray3")) lock->setVisible(!tasks.isPass[1]);
    showTrophy(dayButton(selectedDay), selectedDay);
    calendar.saveMonth(shownMonthIndex());
}

// Puts a pulsing hand by the first task's button. Any earlier hand is removed first, so there is
// at most one. It joins the button's parent because its position is worked out from the button's,
// which is in that parent's coordinates. One round lasts 3.9 s and ends at the small size, from
// which the next round grows.
void DailyTaskLayer::setBtn1Hand() {
    removeHand();
    eng::Node* button = member("btn1");
    if (!button || !button->getParent()) return;
    eng::Sprite* hand = eng::Sprite::create("zhi.png");
    hand->setName("hand");
    hand->setAnchorPoint({0, 1});
    hand->setPosition(button->getPosition() + kHandOffset);
    button->getParent()->addChild(hand, kHandZ);
    hand->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(kHandBeat, 1), eng::ScaleTo::create(kHandBeat, kHandSmall),
                              eng::ScaleTo::create(kHandBeat, 1), eng::ScaleTo::create(kHandBeat, kHandSmall),
                              eng::ScaleTo::create(kHandBeat, 1), eng::FadeOut::create(kHandFade),
                              eng::DelayTime::create(kHandFade), eng::FadeIn::create(kHandFade),
                              eng::ScaleTo::create(kHandBeat, kHandSmall))));
}

void DailyTaskLayer::removeHand() {
    // The hand lives beside the first task button, where setBtn1Hand put it.
    eng::Node* button = member("btn1");
    if (button && button->getParent()) button->getParent()->removeChildByName("hand");
}

// The hold is kept in a member so that it outlasts this call: close releases it after the slide,
// and a started task releases it once its board is laid.
void DailyTaskLayer::setOpen() {
    isOpen = true;
    setVisible(true);
    hold_ = InputHolds::getInstance()->take("task calendar");
}

// Shuts the calendar and slides the panel away, 50 down and then 2050 up, which leaves it 2000
// above its starting place. isOpen falls at once, so presses during the slide are ignored. The
// input hold is not released here; that is left to the caller, as close and a started task need it
// for different times.
void DailyTaskLayer::removeTask() {
    isOpen = false;
    eng::Node* board = panel();
    eng::RefPtr<eng::Node> dim(backdrop());
    if (board) {
        board->stopAllActions();
        // Hidden once away, so none of its buttons can be found or pressed while it is shut.
        board->runAction(eng::Sequence::create(eng::MoveBy::create(kSlideDipSeconds, kSlideDip),
                                               eng::MoveBy::create(kSlideAwaySeconds, kSlideAway),
                                               eng::CallFunc::create([this, dim] {
                                                   if (dim) dim->setOpacity(0);
                                                   setVisible(false);
                                               })));
    }
    SpecialEfficiency::instance()->removeBlurer();
}

// ---------------------------------------------------------------- buttons

void DailyTaskLayer::pressed(const std::string& glow, const std::string& button,
                             eng::Control::EventType event,
                             const std::function<void(DailyTaskLayer&)>& action) {
    // isOpen is tested twice: here for the press, and again when the button effect calls back,
    // since another button may have shut the calendar in between. The counted reference keeps the
    // layer alive for as long as the callback exists.
    if (!isOpen) return;
    eng::RefPtr<DailyTaskLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, member(glow), member(button), [self, action] {
        if (self->isOpen) action(*self);
    });
}

void DailyTaskLayer::xbtn(eng::Ref*, eng::Control::EventType event) {
    pressed("xTop", "xDown", event, &DailyTaskLayer::close);
}

void DailyTaskLayer::leftbtn(eng::Ref*, eng::Control::EventType event) {
    pressed("leftTop", "leftDown", event, &DailyTaskLayer::goBack);
}

void DailyTaskLayer::rightbtn(eng::Ref*, eng::Control::EventType event) {
    pressed("rigthTop", "rightDown", event, &DailyTaskLayer::goForward);
}

void DailyTaskLayer::taskbtn(int number, eng::Control::EventType event) {
    pressed(printed("btn%dTop", number), printed("btn%dDown", number), event,
            [number](DailyTaskLayer& layer) { layer.startTask(number); });
}

void DailyTaskLayer::close() {
    removeTask();
    removeHand();
    // removeTask has only begun the slide, so the hold stays until the panel is gone and touches
    // do not reach what lies behind it too early.
    scheduleOnce([this](float) { hold_.release(); }, kUnlockAfterClose, "unlock");
}

// Steps one month back but never into the previous year, because the grid is always drawn for
// calendar.year. In March the offset can go from 1 to 3, which is January, and then 3 >= 3 stops
// it; kMonthsBack may stop it sooner.
void DailyTaskLayer::goBack() {
    removeHand();
    if (calendar.month == 1 || monthOffset > TaskCalendar::kMonthsBack || monthOffset >= calendar.month)
        return;
    ++monthOffset;
    selectedDay = 1;
    createCalendarWithYM();
}

void DailyTaskLayer::goForward() {
    removeHand();
    if (monthOffset <= 1) return;
    --monthOffset;
    // Set before the grid is built, which must find the same day that isToday will mark.
    selectedDay = monthOffset == 1 ? calendar.today : 1;
    createCalendarWithYM();
}

// ---------------------------------------------------------------- starting a task

void DailyTaskLayer::startTask(int number) {
    GameState* state = GameState::getInstance();
    // Must come before getThisTaskInfo, whose delayed step clears the board that is being saved.
    state->saveOneObj();  // the normal game waits in the store while the task is played
    UserBehaviorReport::getInstance()->FirebaseLogS(printed("task%d_start", number));
    state->taskNumber = number;
    // Tasks are numbered from 1 on the buttons and in taskNumber, but from 0 in taskIndex and the
    // task arrays.
    getThisTaskInfo(number - 1);
    if (number == 1) removeHand();
}

void DailyTaskLayer::getThisTaskInfo(int index) {
    GameState* state = GameState::getInstance();
    if (state->boardNode) state->boardNode->removeChildByName("choiceNodeExit");
    // changeTaskState reads this index when the task is won and applies it to the day selected at
    // that time, so the selection must stay on this day while the task is played.
    state->taskIndex = index;
    removeTask();
    if (calendar.months.empty()) createData();
    const OneTaskData* tasks = selectedTasks();
    if (!tasks || index < 0 || index >= OneTaskData::kTasks) {
        LOG_WARN("task calendar: no task %d on the selected day %d; nothing is started", index, selectedDay);
        return;
    }
    // The task is copied into GameState now; the delayed step below reads the dice from there and
    // so does not depend on the pointer into the calendar data.
    saveTaskInfo(tasks->propNum[index], tasks->taskType[index], tasks->diceData[index]);
    runAction(eng::Sequence::create(
        eng::DelayTime::create(kTaskDissolveAfter),
        eng::CallFunc::create([] { SpecialEfficiency::instance()->nodegridAnimation(); }),
        eng::DelayTime::create(kTaskBoardAfter), eng::CallFunc::create([this] {
            GameState* state = GameState::getInstance();
            // The old dice must go before the task's own are placed, or both sets would share the
            // board.
            state->clearBoard();
            for (const TaskDiceData& die : state->taskBoard) createwithboard(die.tag, die.diceType);
            // Task play holds input from here on; the calendar lets go.
            eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("openTask");
            hold_.release();
        })));
}

// Keeps a copy of the starting board, from which reFreshTaskBoard can lay it again. A task type
// without goal values leaves the two goal fields as they were.
void DailyTaskLayer::saveTaskInfo(int propNum, int taskType, const std::vector<TaskDiceData>& board) {
    GameState* state = GameState::getInstance();
    state->taskGoalCount = propNum;
    state->taskBoard = board;
    if (auto goals = TaskCalendar::goalValues(taskType)) {
        state->taskGoalValue1 = goals->first;
        state->taskGoalValue2 = goals->second;
    }
}

void DailyTaskLayer::createwithboard(int tag, int value) {
    // Without a hall on screen the die is skipped.
    if (GameHallLayer* hall = theHall()) hall->save().placeRestoredDice(tag, value);
}

// Sets both collected counts back to zero and lays the starting dice from the stored copy. It does
// not clear the board itself.
void DailyTaskLayer::reFreshTaskBoard() {
    GameState* state = GameState::getInstance();
    state->taskCollected1 = 0;
    state->taskCollected2 = 0;
    for (const TaskDiceData& die : state->taskBoard) createwithboard(die.tag, die.diceType);
}

// Marks the task being played as won. The refresh then hides its button, lifts the lock of the
// next task, updates the day's trophy and saves the month. With no selected day or an index out of
// range nothing changes.
void DailyTaskLayer::changeTaskState() {
    OneTaskData* tasks = selectedTasks();
    const int index = GameState::getInstance()->taskIndex;
    if (!tasks || index < 0 || index >= OneTaskData::kTasks) return;
    tasks->isPass[static_cast<size_t>(index)] = true;
    reFreshPropUI();
}
