// A finished answer: the summary with its citations, the chips, both card
// groups, the updates group (closed) and the follow-up chips.
AnswerScreen {
    sample: "answer"
}
