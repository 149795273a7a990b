// The level picker, the main menu's banner room and add-lives button, the
// rating prompt and star picker, the settings panel layout, the popup skins
// and the time-out texts.
#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "ProgressionFixture.h"
#include "platform/engine/Input.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "progression/HomeManager.h"
#include "progression/LevelZone.h"
#include "progression/MainMenu.h"
#include "progression/PopupRate.h"
#include "progression/Rate.h"
#include "progression/RetryPopup.h"
#include "progression/SelectLevel.h"
#include "progression/SettingPopup.h"
#include "progression/TimeOut.h"
#include "progression/WinPopup.h"

namespace plexo::testing {
namespace {

// ParseLevel reports every rejected text as 0, so a typed "0" and "abc" look the same to the
// caller. The bounds are tested on both sides: 1 and 950 pass, 0 and 951 do not. Blanks may stand
// around the number but not inside it or after its sign, so " 12 " gives 12 while "+ 5" and "5 5"
// give 0. Numbers too large for 32 bits and digits outside ASCII are rejected as well.
TEST(SelectLevelParseTest, ASignedWholeNumberWithBlanksAroundItInOneTo950) {
    const struct {
        const char* text;
        int32_t level;
    } cases[] = {
        {"7", 7},        {"+5", 5},       {" 12 ", 12},  {"\t950\n", 950}, {"007", 7},   {"+950", 950},
        {"1", 1},        {"0", 0},        {"951", 0},    {"-5", 0},        {"abc", 0},   {"", 0},
        {"   ", 0},      {"+", 0},        {"-", 0},      {"+-5", 0},       {"++5", 0},   {"- 5", 0},
        {"+ 5", 0},      {"5 5", 0},      {"1e2", 0},    {"0x10", 0},      {"12a", 0},   {"99999999999", 0},
        {"2147483648", 0}, {"5.0", 0},    {"٣", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SelectLevel::ParseLevel(c.text), c.level) << '"' << c.text << '"';
}

class ScreensTest : public ProgressionTest {};

TEST_F(ScreensTest, ThePickerSaysWhatItWantsAndForgetsItWhenTheFieldChanges) {
    auto* picker = Make<SelectLevel>("SelectLevel");
    picker->node()->SetActive(false);
    GameManager::state = GameState::Home;
    GameLinks::testSwitch = [] { return true; };
    picker->OpenPopup();
    // The text "0" parses to the rejection value, so pressing play must keep the picker open, set
    // the message and leave the current level at 1.
    picker->OnInputChanged("0");
    picker->PlayButton();
    EXPECT_TRUE(picker->IsOpen());
    EXPECT_EQ(picker->message, SelectLevel::kBadInputMessage);
    EXPECT_EQ(LevelManager::currentLevel(), 1);
    // The message has to go as soon as the field changes, before play is pressed again. The sign
    // and the blanks are accepted, so " +8 " then selects level 8 and closes the picker.
    picker->OnInputChanged(" +8 ");
    EXPECT_EQ(picker->message, "");
    picker->PlayButton();
    EXPECT_FALSE(picker->IsOpen());
    EXPECT_EQ(LevelManager::currentLevel(), 8);
}

class MainMenuTest : public ProgressionTest {
protected:
    // The 1080 x 1920 screen makes one pixel one canvas unit at first, so the expected heights in
    // the tests are the banner height plus 2.5. The menu gets its canvas here because its banner
    // room is scaled through it, and the tests call Start themselves to control what happens
    // before it.
    void SetUp() override {
        ProgressionTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        canvas = engine::Node::Create("Canvas")->AddBehaviour<ui::Canvas>();
        menu = Make<MainMenu>("MainMenu");
        menu->node()->SetActive(false);
        menu->canvasScaler = canvas;
    }
    ui::Canvas* canvas = nullptr;
    MainMenu* menu = nullptr;
};

// The height announced before Start must not be lost. With a scale of 1, the 150 pixels become 150
// + 2.5 = 152.5 for the banner area and for botHomeY, and bannerRectY is half of that, 76.25.
TEST_F(MainMenuTest, ABannerMadeBeforeTheMenuStartsIsAppliedWhenItStarts) {
    GameLinks::bannerHeight = [] { return 150.0f; };
    GameLinks::AnnounceBannerHeight(150.0f);  // nobody listens yet
    EXPECT_EQ(menu->botHomeY, 0.0f);
    menu->Start();
    EXPECT_FLOAT_EQ(menu->bannerRectHeight, 152.5f);
    EXPECT_FLOAT_EQ(menu->bannerRectY, 76.25f);
    EXPECT_FLOAT_EQ(menu->botHomeY, 152.5f);
}

// This differs from the test before it in one step: no height is announced. Start must therefore
// decide by whether an announcement was made, not by what bannerHeight answers.
TEST_F(MainMenuTest, NoBannerYetMeansNoRoomAtStartEvenWhenThePolicyAnswersAHeight) {
    // The adapter answers 150 without a banner view; that is not a banner.
    GameLinks::bannerHeight = [] { return 150.0f; };
    menu->Start();
    EXPECT_EQ(menu->botHomeY, 0.0f);
}

TEST_F(MainMenuTest, TheRoomFollowsEveryLaterHeightAndTheScalerAsItIsThen) {
    menu->Start();
    GameLinks::AnnounceBannerHeight(100.0f);
    EXPECT_FLOAT_EQ(menu->botHomeY, 102.5f);
    // A phone of 720 x 1600 following its width: 1.5 canvas units a pixel.
    engine::Screen::SetSize(720, 1600);
    GameLinks::AnnounceBannerHeight(120.0f);
    EXPECT_FLOAT_EQ(menu->botHomeY, 120.0f * 1.5f + 2.5f);
    // The canvas now follows the height: 1920 / 1600.
    canvas->matchWidthOrHeight = 1.0f;
    // The height is the same 120 as before, yet the room must change from 182.5 to 146.5. An
    // announcement must not be skipped because its number is unchanged.
    GameLinks::AnnounceBannerHeight(120.0f);
    EXPECT_FLOAT_EQ(menu->botHomeY, 120.0f * 1.2f + 2.5f);
    // A blended match gives no scale: only the 2.5 margin.
    canvas->matchWidthOrHeight = 0.5f;
    GameLinks::AnnounceBannerHeight(120.0f);
    EXPECT_FLOAT_EQ(menu->botHomeY, 2.5f);
}

// After Start, the test only changes the life count and never calls the menu again, so the button
// has to follow the count by itself. The edge lies between 4 and 5: 4 shows it, 5 hides it.
TEST_F(MainMenuTest, TheAddLivesButtonShowsBelowFiveLives) {
    LifeSystem::totalLives(5);
    menu->Start();
    EXPECT_FALSE(menu->addLivesButtonShown);
    LifeSystem::totalLives(4);
    EXPECT_TRUE(menu->addLivesButtonShown);
    LifeSystem::totalLives(5);
    EXPECT_FALSE(menu->addLivesButtonShown);
}

class RateTest : public ProgressionTest {
protected:
    void SetUp() override {
        ProgressionTest::SetUp();
        rate = Make<Rate>("Rate");
        rate->node()->SetActive(false);
    }
    Rate* rate = nullptr;
};

// StarButton counts from 1 while the stars array counts from 0, so StarButton(3) lights indexes 0,
// 1 and 2. Lit and unlit stars are both white and differ only in alpha, which is why the whole
// colour is compared.
TEST_F(RateTest, StarsLightUpToTheChosenOneAndOkWakesUp) {
    rate->OpenPopup();
    EXPECT_EQ(rate->okColor, rate->disableColor);
    EXPECT_FALSE(rate->okInteractable);
    for (const ui::Color& c : rate->stars) EXPECT_EQ(c.a, 0.0f);
    rate->StarButton(3);
    EXPECT_TRUE(rate->okInteractable);
    EXPECT_EQ(rate->okColor, (ui::Color{1, 1, 1, 1}));
    for (size_t i = 0; i < rate->stars.size(); ++i)
        EXPECT_EQ(rate->stars[i], (i < 3 ? ui::Color{1, 1, 1, 1} : ui::Color{1, 1, 1, 0})) << i;
    // Opening again starts over.
    rate->ClosePopup();
    // The choice made before closing must not survive: OK is asleep again and the first star is
    // transparent.
    rate->OpenPopup();
    EXPECT_FALSE(rate->okInteractable);
    EXPECT_EQ(rate->stars[0].a, 0.0f);
}

// Four or five stars open one store page and set highStarRate whether the switch is on or off.
// Three or fewer open nothing, and there the switch decides: off sets highStarRate, on leaves it
// false.
TEST_F(RateTest, TheAnswerEndsThePromptAsTheConfigurationSays) {
    const struct {
        int stars;
        bool on;
        bool storeOpened;
        bool finished;
    } cases[] = {{5, true, true, true}, {4, false, true, true}, {3, true, false, false},
                 {3, false, false, true}, {1, false, false, true}, {1, true, false, false}};
    for (const auto& c : cases) {
        // Each row starts from an empty list of opened pages and a false highStarRate. Without
        // these resets, a page or flag left by the 5-star row would be counted in the rows after
        // it.
        ui::Application::Reset();
        DataManager::data.highStarRate = false;
        GameManager::generalConfig.rating_config.on = c.on;
        GameManager::state = GameState::Home;
        rate->OpenPopup();
        rate->StarButton(c.stars);
        rate->OkButton();
        EXPECT_FALSE(rate->IsOpen());
        EXPECT_EQ(ui::Application::Opened().size(), c.storeOpened ? 1u : 0u) << c.stars << " on " << c.on;
        EXPECT_EQ(DataManager::data.highStarRate, c.finished) << c.stars << " on " << c.on;
        EXPECT_EQ(GameManager::state, GameState::Home) << "opened at home, the state stays";
    }
    // The last row has one star, so nothing was opened since its reset.
    EXPECT_EQ(ui::Application::Opened().empty(), true);
}

// OpenWithAction also sets the given state, here Idle. The action belongs to that one opening:
// closing runs it and drops it, so a plain OpenPopup and ClosePopup afterwards leave the counter
// at 1.
TEST_F(RateTest, APromptAtAWonLevelOpensTheWinPopupWhenItCloses) {
    int opened = 0;
    rate->OpenWithAction([&] { ++opened; }, GameState::Idle);
    EXPECT_EQ(GameManager::state, GameState::Idle);
    rate->ClosePopup();
    EXPECT_EQ(opened, 1);
    rate->OpenPopup();
    rate->ClosePopup();
    EXPECT_EQ(opened, 1) << "the close action runs once";
}

TEST_F(ScreensTest, TheStarPickerLightsStarsBelowTheChoiceAndShowsOkOnceChosen) {
    engine::Node* root = engine::Node::Create("PopupRate");
    // The root stays inactive while the tree is built, so that StarContainer and bOk are set
    // before activation makes the picker collect its stars and hide OK.
    root->SetActive(false);
    engine::Node* container = engine::Node::Create("Stars", root);
    std::vector<ui::Button*> buttons;
    for (int i = 0; i < 5; ++i) {
        engine::Node* n = engine::Node::Create("Star", container);
        auto* star = n->AddBehaviour<RateStar>();
        star->iStar = engine::Node::Create("Img", n)->AddBehaviour<ui::Image>();
        buttons.push_back(n->AddBehaviour<ui::Button>());
        // The last star is inactive, yet RateStars must still hold five entries, so the search has
        // to include inactive nodes.
        if (i == 4) n->SetActive(false);  // a hidden star is found too
    }
    engine::Node* ok = engine::Node::Create("Ok", root);
    auto* picker = root->AddBehaviour<PopupRate>();
    picker->StarContainer = container;
    picker->bOk = ok;
    root->SetActive(true);
    ASSERT_EQ(picker->RateStars.size(), 5u);
    EXPECT_EQ(picker->Star(), 0);
    EXPECT_FALSE(ok->activeSelf());
    // The test attaches no click handler of its own, so the picker must have connected the
    // buttons. Index 2 is the third star, hence Star() gives 3 and the images at indexes 0 to 2
    // are enabled.
    buttons[2]->onClick.Invoke();
    EXPECT_EQ(picker->Star(), 3);
    EXPECT_TRUE(ok->activeSelf());
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(picker->RateStars[i]->iStar->enabled(), i < 3) << i;
    picker->Close();
    EXPECT_FALSE(root->activeSelf());
    // The reset hangs on the node becoming active again, not on an opening method: choice back to
    // 0 and OK hidden.
    root->SetActive(true);
    EXPECT_EQ(picker->Star(), 0) << "shown again: nothing chosen";
    EXPECT_FALSE(ok->activeSelf());
}

// At home, the rating alone sets the rate button: shown when not rated, hidden when rated. In a
// level, a rated player has it hidden, but for an unrated one it keeps its earlier setting while
// the panel still takes its tallest layout. The width is 712.3 in every row.
TEST_F(ScreensTest, TheSettingsPanelIsLaidOutByWhereItOpenedAndTheRating) {
    auto* settings = Make<SettingPopup>("SettingPopup");
    settings->node()->SetActive(false);
    // The rows share one panel and their order matters. The second and the last have the same
    // inputs and differ only in the rate button left by the row before: hidden in one, shown in
    // the other.
    const struct {
        GameState state;
        bool rated;
        bool home, rate;
        float y, height;
    } cases[] = {
        {GameState::Idle, true, true, false, 91.0f, 543.0f},
        {GameState::Idle, false, true, false, -2.0f, 718.2f},  // rate button unchanged from the row before
        {GameState::Home, true, false, false, 175.0f, 360.0f},
        {GameState::Home, false, false, true, 91.0f, 543.0f},
        {GameState::Idle, false, true, true, -2.0f, 718.2f},  // unchanged again: shown this time
    };
    for (const auto& c : cases) {
        GameManager::state = c.state;
        DataManager::data.highStarRate = c.rated;
        settings->OpenPopup();
        EXPECT_EQ(settings->homeButtonShown, c.home);
        EXPECT_EQ(settings->rateButtonShown, c.rate);
        EXPECT_FLOAT_EQ(settings->bgAnchoredY, c.y);
        EXPECT_FLOAT_EQ(settings->bgSize.x, 712.3f);
        EXPECT_FLOAT_EQ(settings->bgSize.y, c.height);
        settings->ClosePopup();
    }
}

// A level counts as started once a move is used. Of the rows, only the one with no move used and
// back-home off skips the question.
TEST_F(ScreensTest, SettingsHomeAsksFirstOnlyWhenTheLevelIsStartedOrBackHomeIsOn) {
    auto* settings = Make<SettingPopup>("SettingPopup");
    auto* bar = Make<TopUI>("TopUI");
    auto* gm = Make<GameManager>("GameManager");
    gm->topUI = bar;
    // The limits must be in place before ConfigLevel, and the moves are set after it. The loop
    // then takes the used moves off the 10 given here: one used leaves 9.
    SetLimits({false, 0, true, 10});
    bar->ConfigLevel();
    LifeSystem::totalLives(5);
    const struct {
        bool backHome;
        int movesUsed;
        bool asks;
    } cases[] = {{false, 0, false}, {false, 1, true}, {true, 0, true}};
    for (const auto& c : cases) {
        // Clears the GiveUp popup a previous row may have opened, which would otherwise make
        // IsOpen true for a row that does not ask.
        PopupManager::Reset();
        GameManager::generalConfig.back_home.on = c.backHome;
        bar->moves(10 - c.movesUsed);
        GameManager::state = GameState::Idle;
        settings->OpenPopup();
        settings->HomeButton();
        EXPECT_EQ(PopupManager::IsOpen(PopupType::GiveUp), c.asks) << c.backHome << " " << c.movesUsed;
        EXPECT_EQ(LifeSystem::totalLives(), 5) << "asking takes no life";
    }
}

// Difficulty 0 ignores both configured amounts and keeps the scene text with "+10". Difficulty 1
// offers moves up to level 500 and seconds from 501. Difficulty 2 offers seconds even at level 20.
TEST_F(ScreensTest, TimeOutTextsFollowTheDifficultyAndTheLevel) {
    auto* popup = Make<TimeOut>("TimeOut");
    popup->node()->SetActive(false);
    GameManager::generalConfig.freeze_config.time = 15;
    GameManager::generalConfig.move_config.move = 5;
    // Read before the first opening, since later rows replace the description. The row that
    // expects this text also runs first, while nothing has been replaced.
    const std::string sceneText = popup->description;
    const struct {
        int difficulty;
        int level;
        std::string description, bonus, icon;
    } cases[] = {
        {0, 100, sceneText, "+10", "iconTimeOut"},
        {1, 500, "Get <color=#008EE0>5</color> moves to keep playing!", "+5", "iconOutofMove"},
        {1, 501, "Get <color=#008EE0>15</color> seconds to keep playing!", "+15", "iconTimeOut"},
        {2, 20, "Get <color=#008EE0>15</color> seconds to keep playing!", "+15", "iconTimeOut"},
    };
    for (const auto& c : cases) {
        GameManager::generalConfig.difficult_level = c.difficulty;
        LevelManager::currentLevel(c.level);
        // The state is put back to Play for each row, so the TimeOut state checked below can only
        // come from this opening.
        GameManager::state = GameState::Play;
        popup->OpenPopup();
        EXPECT_EQ(GameManager::state, GameState::TimeOut);
        EXPECT_EQ(popup->description, c.description) << c.difficulty << " " << c.level;
        EXPECT_EQ(popup->bonusText, c.bonus);
        EXPECT_EQ(popup->icon, c.icon);
        popup->ClosePopup();
    }
}

TEST_F(ScreensTest, BoosterPopupsWearTheSkinOfTheLevelState) {
    auto* purchase = Make<PurchaseItemPopup>("PurchaseItemPopup");
    auto* unlock = Make<UnlockItemPopup>("UnlockItemPopup");
    purchase->node()->SetActive(false);
    unlock->node()->SetActive(false);
    // Each entry holds the number of a level state, then the background, title and close button
    // images. There is no entry for Hard, which lets the second half of the test reach the
    // fallback.
    PopupManager::popupData = {{{0, "bg0", "t0", "x0"}, {2, "bg2", "t2", "x2"}}};
    LevelManager::levelState = LevelState::VeryHard;
    purchase->OpenPopup();
    EXPECT_EQ(purchase->backgroundImg, "bg2");
    EXPECT_EQ(purchase->x_buttonImg, "x2");
    // No skin for Hard: the first one.
    LevelManager::levelState = LevelState::Hard;
    unlock->OpenPopup();
    EXPECT_EQ(unlock->backgroundImg, "bg0");
    EXPECT_EQ(unlock->titleImg, "t0");
    EXPECT_EQ(GameManager::state, GameState::Idle);
}


// The area shows when the difficulty is above 0, whatever the level, or when the level is at least
// 730. A difficulty of -1 counts as none, so at level 729 it stays hidden. The level is set first
// because SetupDifficultLevel is given only the difficulty.
TEST_F(ScreensTest, TheHeartsAreaShowsWithDifficultyOrFromLevel730) {
    auto* home = Make<HomeManager>("Home");
    const struct {
        int difficulty, level;
        bool shown;
    } cases[] = {{0, 729, false}, {0, 730, true}, {0, 950, true}, {1, 1, true}, {2, 5, true}, {-1, 729, false}};
    for (const auto& c : cases) {
        LevelManager::currentLevel(c.level);
        home->SetupDifficultLevel(c.difficulty);
        EXPECT_EQ(home->heartZoneShown, c.shown) << c.difficulty << " " << c.level;
    }
}

// Marker i stands for the current level plus i, with no stop at 950, so the tenth reads 959. The
// pieces lie 73.5 apart from -600, which puts the last of the 45 at 2634. Both checked marker
// heights fit 300 per marker from -700: 9 * 300 - 700 = 2000 and 3 * 300 - 700 = 200.
TEST_F(ScreensTest, TheMapShowsTenLevelsFromTheCurrentOneAlsoPastTheLast) {
    auto* zone = Make<LevelZone>("LevelZone");
    LevelManager::currentLevel(950);
    zone->Refresh();
    ASSERT_EQ(zone->levelUnits.size(), 10u);
    ASSERT_EQ(zone->voraPieces.size(), 45u);
    EXPECT_FLOAT_EQ(zone->voraPieces[0].y, -600.0f);
    EXPECT_FLOAT_EQ(zone->voraPieces[44].y, 44 * 73.5f - 600.0f);
    EXPECT_EQ(zone->levelUnits[0].number, "950");
    EXPECT_EQ(zone->levelUnits[0].icon, zone->levelSprites[1]);
    EXPECT_EQ(zone->levelUnits[9].number, "959");
    EXPECT_EQ(zone->levelUnits[9].icon, zone->levelSprites[0]);
    EXPECT_FLOAT_EQ(zone->levelUnits[9].anchoredPosition.y, 2000.0f);
    // Markers for levels below 1 keep what they showed.
    LevelManager::currentLevel(-2);
    zone->Refresh();
    EXPECT_EQ(zone->levelUnits[0].number, "950");
    EXPECT_EQ(zone->levelUnits[2].number, "952");
    EXPECT_EQ(zone->levelUnits[3].number, "1");
    EXPECT_EQ(zone->levelUnits[3].icon, zone->levelSprites[0]);
    EXPECT_FLOAT_EQ(zone->levelUnits[3].anchoredPosition.y, 200.0f);
    // A level number at the end of the integers shows what it can and wraps nothing.
    LevelManager::currentLevel(std::numeric_limits<int32_t>::max());
    zone->Refresh();
    EXPECT_EQ(zone->levelUnits[0].number, "2147483647");
    EXPECT_EQ(zone->levelUnits[1].number, "951");
}

TEST_F(ScreensTest, WinningLevelOneReportsTheTutorialBeforeTheLevelEnd) {
    std::vector<std::string> events;
    // Both hooks write into one list, so the order between the two kinds of event can be compared
    // as well as their content.
    GameLinks::logEvent = [&](const std::string& name) { events.push_back(name); };
    GameLinks::logEventLevelEnd = [&](int32_t level, const std::string& mode, bool win) {
        events.push_back("end " + std::to_string(level) + " " + mode + (win ? " won" : " lost"));
    };
    auto* win = Make<WinPopup>("Win");
    win->node()->SetActive(false);
    LevelManager::currentLevel(1);
    win->OpenPopup();
    win->ClosePopup();
    // The second opening reports level 2 without the tutorial event, which belongs to level 1
    // only. The time-out below then reports level 3 although the win popup was not closed again,
    // which fits the level moving on when the popup opens, after its report.
    win->OpenPopup();
    EXPECT_EQ(events, (std::vector<std::string>{"Tuto_Completed", "end 1 Normal won", "end 2 Normal won"}));
    // Giving up after a time-out reports the level as lost.
    events.clear();
    auto* timeOut = Make<TimeOut>("TimeOut");
    timeOut->node()->SetActive(false);
    GameManager::state = GameState::Play;
    timeOut->OpenPopup();
    // Close is the giving-up path: it reports the loss and opens Retry.
    timeOut->Close();
    EXPECT_EQ(events, (std::vector<std::string>{"end 3 Normal lost"}));
    EXPECT_TRUE(PopupManager::IsOpen(PopupType::Retry));
}

// Opening after a time-out takes a life at once, while opening from Idle takes none until OK. With
// back-home on, the saved count ends one below the live count. In the second row, 3 lives become 2
// on opening and 1 on OK, and 0 is saved.
TEST_F(ScreensTest, RetryTakesLivesAsTheModeAndTheOpeningSay) {
    const struct {
        int lives;
        bool backHome;
        GameState openedIn;  // TimeOut: after a failure; Idle: the replay button
        int livesAfterOpen, livesAfterOk, savedAfterOk;
    } cases[] = {
        {3, false, GameState::TimeOut, 2, 2, 2},  // the failure took one; the retry is free
        {3, true, GameState::TimeOut, 2, 1, 0},   // back-home: one more and the deposit
        {3, false, GameState::Idle, 3, 2, 2},     // replay button: the retry costs one
        {3, true, GameState::Idle, 3, 2, 1},
        {2, false, GameState::TimeOut, 1, 0, 0},  // out of hearts: the button takes the last and goes home
        {1, false, GameState::Idle, 1, 0, 0},
    };
    for (const auto& c : cases) {
        PopupManager::Reset();
        // Each row makes its own popup and destroys it at the end, running one frame before the
        // next, so no row sees an earlier popup's fields.
        auto* retry = Make<RetryPopup>("Retry");
        retry->node()->SetActive(false);
        GameManager::generalConfig.back_home.on = c.backHome;
        LifeSystem::totalLives(c.lives);
        GameManager::state = c.openedIn;
        retry->OpenPopup();
        EXPECT_EQ(LifeSystem::totalLives(), c.livesAfterOpen);
        // The give-up text depends on the lives left after opening, so 2 lives show it after a
        // time-out, which leaves 1, and 1 life shows it from Idle.
        EXPECT_EQ(retry->giveupTextShown, c.livesAfterOpen <= 1);
        retry->OkButton();
        EXPECT_EQ(LifeSystem::totalLives(), c.livesAfterOk) << c.lives << " " << c.backHome;
        EXPECT_EQ(DataManager::data.lives, c.savedAfterOk) << c.lives << " " << c.backHome;
        engine::Destroy(retry->node());
        Frames(1);
    }
}

}  // namespace
}  // namespace plexo::testing
