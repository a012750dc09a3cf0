// An answer that has not written anything yet: the pulsing working line.
AnswerScreen {
    sample: "working"
}
