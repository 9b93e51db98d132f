export default function HomePage() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-2 bg-background">
      <h1 className="text-3xl font-semibold tracking-tight" data-testid="app-name">
        Quorvel
      </h1>
      <p className="text-muted-foreground">A minimal, clean life planner</p>
    </main>
  );
}
