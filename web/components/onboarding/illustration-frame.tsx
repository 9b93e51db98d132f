export interface IllustrationFrameProps {
  src: string;
  alt: string;
}

/** A step's picture in a rounded box wider than its column, so its right part is cut off by the column. */
export function IllustrationFrame({ src, alt }: IllustrationFrameProps) {
  return (
    <div className="h-full w-[160%] rounded-2xl bg-white p-6 shadow-md dark:bg-neutral-900">
      {/* A fixed drawing of the export, shown at the box's full height. */}
      <img src={src} alt={alt} className="h-full w-auto max-w-none rounded-xl" />
    </div>
  );
}
