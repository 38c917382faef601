#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>

class AuthPillChoices;
class PillButton;
class Avatar;
class Eyebrow;
class LoadingState;
class MoodleConnectFlow;
class OnboardingStepIndicator;
class ProfileIdentityForm;
class QLabel;
class Session;
class SpacedText;
class StepTransition;

// The first-run screen: one card that leads a new student through the profile, the programme
// and year of study, and the Moodle link (which may be skipped). Finishing or skipping the last
// step completes onboarding through the session, which then leaves this screen behind.
class OnboardingView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stepCount = 3;

    explicit OnboardingView(Session &session, QWidget *parent = nullptr);

    int step() const { return m_step; }
    void setStep(int step);
    QString programme() const { return m_programme; }
    QString year() const { return m_year; }
    bool isFinishing() const { return m_finishing; }
    // Finishing and skipping the Moodle step both end here.
    void finish();

    static QStringList programmes();
    static QStringList years();
    static QString stepTitle(int step);
    static QString stepSubtitle(int step);

    OnboardingStepIndicator *indicator() const { return m_indicator; }
    Eyebrow *counter() const { return m_counter; }
    QLabel *title() const { return m_title; }
    StepTransition *steps() const { return m_steps; }
    ProfileIdentityForm *profileForm() const { return m_form; }
    AuthPillChoices *programmeChoices() const { return m_programmeChoices; }
    AuthPillChoices *yearChoices() const { return m_yearChoices; }
    PillButton *backButton() const { return m_back; }
    PillButton *continueButton() const { return m_continue; }
    MoodleConnectFlow *connectFlow() const { return m_flow; }
    LoadingState *finishingLine() const { return m_finishingLine; }
    QLabel *headerEmail() const { return m_headerEmail; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> runFinish(QPointer<OnboardingView> view, Session *session, QString programme,
                                       QString year);
    QWidget *buildCard();
    QWidget *buildProgrammeStep();
    QWidget *buildMoodleStep();
    void adoptUser();
    void renderUser();
    void render();

    Session &m_session;
    int m_step = 0;
    QString m_programme;
    QString m_year;
    bool m_finishing = false;

    QLabel *m_headerEmail = nullptr;
    OnboardingStepIndicator *m_indicator = nullptr;
    Eyebrow *m_counter = nullptr;
    QLabel *m_title = nullptr;
    SpacedText *m_subtitle = nullptr;
    StepTransition *m_steps = nullptr;
    ProfileIdentityForm *m_form = nullptr;
    Avatar *m_summaryAvatar = nullptr;
    QLabel *m_summaryName = nullptr;
    QLabel *m_summaryEmail = nullptr;
    AuthPillChoices *m_programmeChoices = nullptr;
    AuthPillChoices *m_yearChoices = nullptr;
    PillButton *m_back = nullptr;
    PillButton *m_continue = nullptr;
    MoodleConnectFlow *m_flow = nullptr;
    LoadingState *m_finishingLine = nullptr;
};

// Three capsules that fill with the accent colour up to the current step.
class OnboardingStepIndicator : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fillDurationMs = 300;

    explicit OnboardingStepIndicator(QWidget *parent = nullptr);
    int step() const { return m_step; }
    void setStep(int step);
    // Capsule i as drawn now: 0 neutral, 1 accent.
    qreal fill(int index) const { return m_fill[std::size_t(index)]; }
    QColor capsuleColor(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step = 0;
    std::array<qreal, 3> m_fill{1, 0, 0};
    std::array<class QVariantAnimation *, 3> m_animations{};
};
