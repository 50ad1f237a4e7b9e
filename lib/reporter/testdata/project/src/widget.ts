export abstract class Widget {
  size = 0;

  abstract render(): void;
  // draws nothing
  draw() {}
}
